// The component beside no Orvik library ("missing") or beside one of an earlier release that lacks an
// export ("mismatched"): one clear warning, no window asked for, and every member still safe to call.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using Orvik;
using StandIn;
using UnityEngine;

static class InertTest
{
    [DllImport("Orvik")] static extern int OrvikTest_CreateCalls();

    static void Cases(string variant)
    {
        string expected = variant == "missing" ? "Orvik.dll was not found" : "Orvik.dll does not match this package";

        Check.Case(variant + " library: one warning, an inert component, every member safe", () =>
        {
            EngineSession.Start();
            Engine.Platform = RuntimePlatform.WindowsEditor;
            var texture = new RenderTexture(64, 64, 0);
            texture.Create();
            var camera = new Camera { targetTexture = texture };
            int closed = 0;
            OrvikMapWindow first = EngineSession.Enabled(texture, w => w.WindowClosed += () => closed++);
            OrvikMapWindow second = EngineSession.Enabled(texture);
            Check.Equal(1, Engine.Warnings.Count, "one warning for both components");
            Check.True(Engine.Warnings.Count == 1 && Engine.Warnings[0].Contains(expected) && Engine.Warnings[0].Contains("inert"),
                       "the warning says what is wrong: " + string.Join(" | ", Engine.Warnings));
            first.SetFollowPlayer(true);
            first.SetSyncRotation(true);
            first.SetMapRotation(90f);
            first.SetMapZoom(100f);
            first.SetCartwellInstalled(true);
            first.StatusText = "kept";
            first.SetLocationNames(new[] { "Harbour" });
            first.RefreshTexture();
            Check.True(!first.Reopen(), "Reopen opens nothing");
            Check.True(!first.IsOpen, "not open");
            int issued = PluginEvents.IssuedCount;
            for (int i = 0; i < 3; i++)
            {
                EngineSession.Frame(first, camera);
                EngineSession.Frame(second, camera);
            }
            Check.Equal(issued, PluginEvents.IssuedCount, "no render event");
            Check.Equal(0, first.WindowId + second.WindowId, "no window id");
            Check.Equal(0, closed, "no closed event");
            Vector2 point = first.PointerToViewportPoint(new Vector2(0.25f, 0.25f));
            Check.True(point.x == 0.25f && point.y == 0.75f, "the pointer helpers still work");
            Check.True(EngineSession.NoHooksLeft(), "nothing hooked into the engine");
            EngineSession.Destroy(first);
            EngineSession.Destroy(second);
            Check.Equal(0, Engine.Exceptions.Count, "nothing thrown");
            if (variant == "mismatched") Check.Equal(0, OrvikTest_CreateCalls(), "no window asked of the mismatched library");
        });

        Check.Case(variant + " library on Windows on ARM64: the warning names the processor, not a missing library", () =>
        {
            EngineSession.Start();
            Engine.Platform = RuntimePlatform.WindowsEditor;
            Engine.Processor = "Snapdragon(R) X Elite - X1E78100 - Qualcomm(R) Oryon(TM) CPU";
            // The process's architecture is the runtime's own; the check is handed it.
            MethodInfo find = typeof(OrvikMapWindow).Assembly.GetType("Orvik.OrvikAvailability")
                                  .GetMethod("FindReason", BindingFlags.Static | BindingFlags.NonPublic);
            var arm = (string)find.Invoke(null, new object[] { Architecture.Arm64 });
            Check.True(arm != null && arm.Contains("ARM64") && arm.Contains("Snapdragon(R) X Elite") && !arm.Contains("not found"), "ARM64: " + arm);
            var x64 = (string)find.Invoke(null, new object[] { Architecture.X64 });
            Check.True(x64 != null && x64.Contains(expected) && !x64.Contains("ARM64"), "x64: " + x64);
        });

        Check.Case(variant + " library on a Linux or macOS editor: the warning names the platform, not the library", () =>
        {
            foreach (RuntimePlatform platform in new[] { RuntimePlatform.LinuxEditor, RuntimePlatform.OSXEditor, RuntimePlatform.LinuxPlayer })
            {
                EngineSession.Start();
                Engine.Platform = platform;
                OrvikMapWindow window = EngineSession.Enabled(null);
                Check.True(Engine.Warnings.Count == 1 && Engine.Warnings[0].Contains(platform.ToString()) && !Engine.Warnings[0].Contains("Orvik.dll"),
                           platform + ": " + string.Join(" | ", Engine.Warnings));
                Check.Equal(0, window.WindowId, platform + ": no window");
                EngineSession.Destroy(window);
            }
        });
    }

    static int Main(string[] args)
    {
        string variant = args.Length > 0 ? args[0] : "";
        if (variant != "missing" && variant != "mismatched")
        {
            Console.WriteLine("usage: inert_test.exe missing|mismatched");
            return 2;
        }
        Cases(variant);
        return Check.RunAll(new string[0]);
    }
}
