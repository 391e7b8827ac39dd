// The C# binding against the plugin's own header (src/plugin/orvik_api.h, input_event.h): every export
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

    static List<Export> HeaderExports()
    {
        var exports = new List<Export>();
        string header = Regex.Replace(Source("src/plugin/orvik_api.h"), @"//[^\n]*", "");
        foreach (Match m in Regex.Matches(header, @"ORVIK_EXPORT\s+([\w:]+\s*\*?)\s+ORVIK_CALL\s+(\w+)\s*\(([^)]*)\)\s*;"))
        {
            string[] parameters = m.Groups[3].Value.Trim().Length == 0 ? new string[0] :
                m.Groups[3].Value.Split(',').Select(p => Regex.Replace(Regex.Replace(p.Trim(), @"\s+\w+$", ""), @"\s*\*", "*")).ToArray();
            exports.Add(new Export { name = m.Groups[2].Value, result = Regex.Replace(m.Groups[1].Value.Trim(), @"\s*\*", "*"), parameters = parameters });
        }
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

    static void CheckEnum(string header, Type managed)
    {
        Match body = Regex.Match(header, @"enum class " + managed.Name + @"\s*:\s*int32_t\s*\{([^}]*)\}");
        Check.True(body.Success, managed.Name + " is in the header");
        var native = new SortedDictionary<string, int>();
        foreach (Match m in Regex.Matches(body.Groups[1].Value, @"(\w+)\s*=\s*(-?\d+)")) native[m.Groups[1].Value] = int.Parse(m.Groups[2].Value);
        var bound = new SortedDictionary<string, int>();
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
            string header = Source("src/plugin/input_event.h");
            CheckEnum(header, typeof(InputEventKind));
            CheckEnum(header, typeof(OverlayCommand));
        });
    }
}
