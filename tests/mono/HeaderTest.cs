// The C# binding against the plugin's own lists (src/plugin/orvik_exports.h, input_event.h): every export
// bound with matching types, nothing bound that the plugin lacks, and the same enum names and values,
// so that an entry point or a code added on one side only fails the build.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using Orvik;

static class HeaderTest
{
    // How each C type of the header crosses into C#; a bool goes as one byte both ways.
    static readonly Dictionary<string, Type> CrossesAs = new Dictionary<string, Type>
    {
        { "void", typeof(void) },
        { "int32_t", typeof(int) },
        { "float", typeof(float) },
        { "bool", typeof(bool) },
        { "const char16_t*", typeof(string) },
        { "int32_t*", typeof(int).MakeByRefType() },
        { "float*", typeof(float).MakeByRefType() },
        { "void*", typeof(IntPtr) },
        { "orvik::InputEvent*", typeof(InputEvent[]) },
        { "char16_t*", typeof(char[]) },  // a buffer the plugin writes UTF-16 into
        { "OrvikRenderEventFunc", typeof(IntPtr) },
    };

    static string Source(string relative)
    {
        string repo = Environment.GetEnvironmentVariable("ORVIK_REPO");
        if (string.IsNullOrEmpty(repo)) throw new InvalidOperationException("ORVIK_REPO names no source tree");
        return File.ReadAllText(Path.Combine(repo, relative));
    }

    struct Export
    {
        public string name, result;
        public string[] parameters;
    }

    // The entries of one X-macro list of a header: the lines of its #define, comments and line
    // continuations taken out.
    static string ListBody(string relative, string list)
    {
        Match m = Regex.Match(Source(relative), @"#define\s+" + list + @"\(X\)((?:[^\n]*\\\n)*[^\n]*)");
        Check.True(m.Success, list + " is in " + relative);
        return Regex.Replace(Regex.Replace(m.Groups[1].Value, @"/\*.*?\*/", "", RegexOptions.Singleline), @"\\\n", " ");
    }

    static string CType(string text)
    {
        return Regex.Replace(text.Trim(), @"\s*\*", "*");
    }

    // The game's exports as orvik_exports.h lists them: X(name, member, result, (parameters)).
    static List<Export> HeaderExports()
    {
        var exports = new List<Export>();
        string body = ListBody("src/plugin/orvik_exports.h", "ORVIK_GAME_EXPORTS");
        foreach (Match m in Regex.Matches(body, @"X\(\s*(\w+)\s*,\s*\w+\s*,\s*([\w:]+\s*\*?)\s*,\s*\(([^)]*)\)\s*\)"))
        {
            string[] parameters = m.Groups[3].Value.Trim().Length == 0 ? new string[0] :
                m.Groups[3].Value.Split(',').Select(p => CType(Regex.Replace(p.Trim(), @"\s+\w+$", ""))).ToArray();
            exports.Add(new Export { name = m.Groups[1].Value, result = CType(m.Groups[2].Value), parameters = parameters });
        }
        Check.Equal(Regex.Matches(body, @"\bX\(").Count, exports.Count, "every entry of ORVIK_GAME_EXPORTS was read");
        return exports;
    }

    static Dictionary<string, MethodInfo> Bound()
    {
        var bound = new Dictionary<string, MethodInfo>();
        foreach (MethodInfo method in typeof(OrvikNative).GetMethods(BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic))
        {
            if ((method.Attributes & MethodAttributes.PinvokeImpl) == 0) continue;
            var import = (DllImportAttribute)method.GetCustomAttributes(typeof(DllImportAttribute), false).FirstOrDefault();
            string entry = import != null && !string.IsNullOrEmpty(import.EntryPoint) ? import.EntryPoint : method.Name;
            bound[entry] = method;
        }
        return bound;
    }

    static bool OneByte(ICustomAttributeProvider where)
    {
        var marshal = (MarshalAsAttribute)where.GetCustomAttributes(typeof(MarshalAsAttribute), false).FirstOrDefault();
        return marshal != null && marshal.Value == UnmanagedType.I1;
    }

    // The enum against its list in input_event.h, X(name, value), compared whole: a name or a value on
    // one side only, or a value that differs, fails.
    static void CheckEnum(string list, Type managed)
    {
        var native = new SortedDictionary<string, int>(StringComparer.Ordinal);
        string body = ListBody("src/plugin/input_event.h", list);
        MatchCollection entries = Regex.Matches(body, @"X\(\s*(\w+)\s*,\s*(-?\d+)\s*\)");
        Check.Equal(Regex.Matches(body, @"\bX\(").Count, entries.Count, "every entry of " + list + " was read");
        foreach (Match m in entries)
        {
            Check.True(!native.ContainsKey(m.Groups[1].Value), list + " names " + m.Groups[1].Value + " once");
            native[m.Groups[1].Value] = int.Parse(m.Groups[2].Value);
        }
        Check.True(native.Count > 0, list + " was read");
        var bound = new SortedDictionary<string, int>(StringComparer.Ordinal);
        foreach (object value in Enum.GetValues(managed)) bound[Enum.GetName(managed, value)] = (int)value;
        Check.Equal(string.Join(", ", native.Select(p => p.Key + "=" + p.Value)), string.Join(", ", bound.Select(p => p.Key + "=" + p.Value)),
                    managed.Name + ": the header's codes against the binding's");
    }

    public static void Cases()
    {
        Check.Case("the binding declares every export of the header with the header's types, and nothing else", () =>
        {
            List<Export> exports = HeaderExports();
            Check.True(exports.Count >= 16, "the header's exports were read (" + exports.Count + ")");
            Dictionary<string, MethodInfo> bound = Bound();
            Check.Equal(string.Join(" ", exports.Select(e => e.name).OrderBy(n => n, StringComparer.Ordinal)),
                        string.Join(" ", bound.Keys.OrderBy(n => n, StringComparer.Ordinal)), "exported names against bound names");
            foreach (Export e in exports)
            {
                MethodInfo method;
                if (!bound.TryGetValue(e.name, out method)) continue;
                var import = (DllImportAttribute)method.GetCustomAttributes(typeof(DllImportAttribute), false).First();
                Check.Equal(CallingConvention.StdCall, import.CallingConvention, e.name + " calling convention");
                Type result;
                Check.True(CrossesAs.TryGetValue(e.result, out result) && result == method.ReturnType,
                           e.name + " returns " + e.result + ", bound as " + method.ReturnType);
                if (method.ReturnType == typeof(bool)) Check.True(OneByte(method.ReturnParameter), e.name + " returns a one-byte bool");
                ParameterInfo[] parameters = method.GetParameters();
                Check.Equal(e.parameters.Length, parameters.Length, e.name + " parameter count");
                for (int i = 0; i < Math.Min(e.parameters.Length, parameters.Length); i++)
                {
                    Type expected;
                    Type actual = parameters[i].ParameterType;
                    Check.True(CrossesAs.TryGetValue(e.parameters[i], out expected) && expected == actual,
                               e.name + " parameter " + i + " is " + e.parameters[i] + ", bound as " + actual);
                    if (actual == typeof(bool)) Check.True(OneByte(parameters[i]), e.name + " parameter " + i + " goes as one byte");
                    if (actual == typeof(string))
                    {
                        var marshal = (MarshalAsAttribute)parameters[i].GetCustomAttributes(typeof(MarshalAsAttribute), false).FirstOrDefault();
                        Check.True(marshal != null && marshal.Value == UnmanagedType.LPWStr, e.name + " parameter " + i + " goes as UTF-16");
                    }
                }
            }
        });

        Check.Case("the component's start-up probe calls every export but the one that opens a window", () =>
        {
            string probe = Source("unity/Runtime/OrvikAvailability.cs");
            List<Export> exports = HeaderExports();
            Check.True(exports.Count >= 16, "the header's exports were read (" + exports.Count + ")");
            foreach (Export e in exports)
            {
                bool probed = Regex.IsMatch(probe, @"OrvikNative\." + e.name + @"\(");
                Check.Equal(e.name != "ORVIK_CreateWindow", probed, e.name + " probed");
            }
        });

        Check.Case("the event kinds and overlay commands have the header's names and values", () =>
        {
            CheckEnum("ORVIK_INPUT_EVENT_KINDS", typeof(InputEventKind));
            CheckEnum("ORVIK_OVERLAY_COMMANDS", typeof(OverlayCommand));
        });
    }
}
