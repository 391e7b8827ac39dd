// A minimal check harness for the C# test programs: named cases, checks that report and carry on, and
// the closing line "N passed, N failed". The exit code is 1 when anything failed.
using System;
using System.Collections.Generic;
using System.Text;

static class Check
{
    static readonly List<KeyValuePair<string, Action>> cases = new List<KeyValuePair<string, Action>>();
    static int caseFailures;

    public static void Case(string name, Action body) { cases.Add(new KeyValuePair<string, Action>(name, body)); }

    public static void Fail(string what)
    {
        Console.WriteLine("  FAILED: " + what);
        caseFailures++;
    }

    public static void True(bool condition, string what)
    {
        if (!condition) Fail(what);
    }

    public static void Equal<T>(T expected, T actual, string what)
    {
        if (!EqualityComparer<T>.Default.Equals(expected, actual))
            Fail(what + ": expected " + expected + ", got " + actual);
    }

    public static void Bytes(byte[] expected, byte[] actual, string what)
    {
        bool same = expected.Length == actual.Length;
        for (int i = 0; same && i < expected.Length; i++) same = expected[i] == actual[i];
        if (!same) Fail(what + ": expected [" + Hex(expected) + "], got [" + Hex(actual) + "]");
    }

    public static string Hex(byte[] bytes)
    {
        var text = new StringBuilder();
        foreach (byte b in bytes) text.Append(text.Length == 0 ? "" : " ").Append(b.ToString("x2"));
        return text.ToString();
    }

    // Runs every case (or those whose name contains args[0]) in order and prints the closing line.
    public static int RunAll(string[] args)
    {
        string filter = args.Length > 0 ? args[0] : null;
        int passed = 0, failed = 0;
        foreach (var c in cases)
        {
            if (filter != null && !c.Key.Contains(filter)) continue;
            Console.WriteLine("[ RUN  ] " + c.Key);
            caseFailures = 0;
            try
            {
                c.Value();
            }
            catch (Exception e)
            {
                Fail("threw " + e);
            }
            if (caseFailures == 0) passed++; else failed++;
            Console.WriteLine((caseFailures == 0 ? "[  OK  ] " : "[ FAIL ] ") + c.Key);
        }
        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
