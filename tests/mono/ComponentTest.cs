// Drives the map window component through its engine lifecycle (enable, frames, disable) on the engine
// stand-in and the native test library: what it hands the window, the events it raises, no per-frame garbage.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;
using Orvik;
using UnityEngine;

static class ComponentTest
{
    // The engine calls the component's private messages by name.
    static Action Message(OrvikMapWindow window, string name)
    {
        MethodInfo method = typeof(OrvikMapWindow).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
        return (Action)Delegate.CreateDelegate(typeof(Action), window, method);
    }

    static void Send(OrvikMapWindow window, string name) { Message(window, name)(); }

    static void Frame(OrvikMapWindow window) { Frame(Message(window, "Update")); }

    static void Frame(Action update)
    {
        update();
        MonoBehaviour.EndFrame();
    }

    static OrvikMapWindow Enabled(RenderTexture texture)
    {
        var window = new OrvikMapWindow { Caption = "Map " + "\u00e9", Width = 320, Height = 200, MapTexture = texture };
        Send(window, "OnEnable");
        return window;
    }

    static void Cases()
    {
        Check.Case("enable opens a window with the persisted settings, disable destroys it", () =>
        {
            string settings = TestHooks.UseGameFolder("component");
            File.WriteAllText(settings, "followPlayer=1\r\nsyncRotation=0\r\nmapRotation=12.50\r\nmapZoom=800.0\r\n");
            bool opened = false;
            var window = new OrvikMapWindow { Width = 320, Height = 200 };
            window.WindowOpened += () => opened = true;
            window.SetCartwellInstalled(true);
            Send(window, "OnEnable");
            int id = window.WindowId;
            Check.True(id > 0, "window id");
            Check.True(opened, "opened event");
            Check.Equal(true, window.PersistedSettings.FollowPlayer, "follow");
            Check.Equal(false, window.PersistedSettings.SyncRotation, "sync");
            Check.Equal(12.5f, window.PersistedSettings.MapRotation, "rotation");
            Check.Equal(800f, window.PersistedSettings.MapZoom, "zoom");
            Check.Equal(1, TestHooks.OrvikTest_GetCartwellInstalled(id), "cartwell set before opening");
            Frame(window);
            Check.Equal(320, window.ClientSize.x, "client width");
            Check.Equal(200, window.ClientSize.y, "client height");

            Send(window, "OnDisable");
            Check.Equal(0, window.WindowId, "no window after disable");
            Check.Equal(-1, TestHooks.OrvikTest_CopyStatusText(id, new byte[4], 4), "record gone");
            int issued = GL.IssuedCount;
            Frame(window);
            Check.Equal(issued, GL.IssuedCount, "no render events after disable");
        });

        Check.Case("every frame issues the render event; texture, status and lists go over on change", () =>
        {
            var texture = new RenderTexture(256, 128, 0);
            var window = Enabled(texture);
            int id = window.WindowId;
            window.TextureRect = new Rect(0.25f, 1f, 0.5f, -1f);
            window.StatusText = "Ostvale \u00e9";
            window.SetLocoNames(new[] { "\U0001F682 Nightliner", "" });
            window.SetLocationNames(new List<string> { "Harbour", "Mill" });
            int issued = GL.IssuedCount;
            Frame(window);
            Frame(window);
            Check.Equal(issued + 2, GL.IssuedCount, "one render event per frame");
            Check.Equal(id, GL.LastEventId, "event id is the window id");
            Check.Equal(OrvikNative.ORVIK_GetRenderEventFunc(), GL.LastCallback, "the plugin's callback");

            IntPtr native;
            float u0, v0, u1, v1;
            TestHooks.OrvikTest_GetFrameTexture(id, out native, out u0, out v0, out u1, out v1);
            Check.Equal(texture.GetNativeTexturePtr(), native, "texture");
            Check.True(u0 == 0.25f && v0 == 1f && u1 == 0.75f && v1 == 0f, "sub-rectangle, flipped vertically");
            Check.Bytes(TestHooks.Utf8("Ostvale \u00e9"), TestHooks.StatusBytes(id), "status");
            Check.Equal(2, TestHooks.OrvikTest_NameCount(id, TestHooks.LocoList), "loco names, trailing empty one kept");
            Check.Bytes(TestHooks.Utf8("\U0001F682 Nightliner"), TestHooks.NameBytes(id, TestHooks.LocoList, 0), "loco 0");
            Check.Equal(2, TestHooks.OrvikTest_NameCount(id, TestHooks.LocationList), "location names");

            // The texture is recreated under the same object: its new pointer goes over after RefreshTexture.
            texture.Release();
            Frame(window);
            TestHooks.OrvikTest_GetFrameTexture(id, out native, out u0, out v0, out u1, out v1);
            Check.Equal(texture.GetNativeTexturePtr(), native, "recreated texture");
            window.MapTexture = null;
            Frame(window);
            TestHooks.OrvikTest_GetFrameTexture(id, out native, out u0, out v0, out u1, out v1);
            Check.Equal(IntPtr.Zero, native, "texture taken away");

            // A new window starts from the plugin's defaults: the component sends everything again.
            Send(window, "OnDisable");
            window.MapTexture = texture;
            Send(window, "OnEnable");
            Check.Equal(id + 1, window.WindowId, "a new window");
            Frame(window);
            Check.Bytes(TestHooks.Utf8("Ostvale \u00e9"), TestHooks.StatusBytes(window.WindowId), "status again");
            Check.Equal(2, TestHooks.OrvikTest_NameCount(window.WindowId, TestHooks.LocationList), "locations again");
            TestHooks.OrvikTest_GetFrameTexture(window.WindowId, out native, out u0, out v0, out u1, out v1);
            Check.Equal(texture.GetNativeTexturePtr(), native, "texture again");
            Send(window, "OnDisable");
        });

        Check.Case("mouse records and each overlay command raise their events in queue order", () =>
        {
            var window = Enabled(null);
            int id = window.WindowId;
            var log = new List<string>();
            window.MouseMoved += p => log.Add("move " + p.x + " " + p.y);
            window.MouseButtonDown += (b, p) => log.Add("down " + b + " " + p.x + " " + p.y);
            window.MouseButtonUp += (b, p) => log.Add("up " + b + " " + p.x + " " + p.y);
            window.MouseWheel += (p, d) => log.Add("wheel " + p.x + " " + p.y + " " + d);
            window.CenterOnPlayerRequested += () => log.Add("center");
            window.ToggleFollowModeRequested += () => log.Add("follow mode");
            window.FollowCameraRequested += () => log.Add("camera");
            window.FollowSelectedLocoRequested += () => log.Add("selected");
            window.FollowLocoRequested += i => log.Add("loco " + i);
            window.JumpToLocationRequested += i => log.Add("jump " + i);
            window.SetRotationRequested += d => log.Add("rotate " + d);
            window.ResetRotationRequested += () => log.Add("reset");
            window.ToggleSyncRotationRequested += () => log.Add("sync");
            window.ToggleFollowPlayerRequested += () => log.Add("follow player");

            var pushes = new[]
            {
                new { kind = InputEventKind.MouseMove, x = 0.5f, y = 0.25f, delta = 0f, expect = "move 0.5 0.25" },
                new { kind = InputEventKind.LeftDown, x = 0.5f, y = 0.25f, delta = 0f, expect = "down 0 0.5 0.25" },
                new { kind = InputEventKind.LeftUp, x = 1.5f, y = -0.5f, delta = 0f, expect = "up 0 1.5 -0.5" },
                new { kind = InputEventKind.RightDown, x = 0f, y = 1f, delta = 0f, expect = "down 1 0 1" },
                new { kind = InputEventKind.RightUp, x = 0f, y = 1f, delta = 0f, expect = "up 1 0 1" },
                new { kind = InputEventKind.Wheel, x = 0.5f, y = 0.5f, delta = -1f, expect = "wheel 0.5 0.5 -1" },
                new { kind = InputEventKind.Command, x = 1f, y = 0f, delta = 0f, expect = "center" },
                new { kind = InputEventKind.Command, x = 2f, y = 0f, delta = 0f, expect = "follow mode" },
                new { kind = InputEventKind.Command, x = 3f, y = 0f, delta = 0f, expect = "camera" },
                new { kind = InputEventKind.Command, x = 4f, y = 0f, delta = 0f, expect = "selected" },
                new { kind = InputEventKind.Command, x = 5f, y = 2f, delta = 0f, expect = "loco 2" },
                new { kind = InputEventKind.Command, x = 6f, y = 3f, delta = 0f, expect = "jump 3" },
                new { kind = InputEventKind.Command, x = 7f, y = 271.5f, delta = 0f, expect = "rotate 271.5" },
                new { kind = InputEventKind.Command, x = 8f, y = 0f, delta = 0f, expect = "reset" },
                new { kind = InputEventKind.Command, x = 9f, y = 0f, delta = 0f, expect = "sync" },
                new { kind = InputEventKind.Command, x = 10f, y = 0f, delta = 0f, expect = "follow player" },
                new { kind = InputEventKind.Command, x = 99f, y = 0f, delta = 0f, expect = (string)null },
            };
            var expected = new List<string>();
            foreach (var p in pushes)
            {
                if (p.kind == InputEventKind.Command)
                    TestHooks.OrvikTest_PushCommand(id, (int)p.x, p.y);
                else
                    TestHooks.OrvikTest_PushEvent(id, (int)p.kind, p.x, p.y, p.delta);
                if (p.expect != null) expected.Add(p.expect);
            }
            Frame(window);
            Check.Equal(string.Join(", ", expected), string.Join(", ", log), "events");
            Send(window, "OnDisable");
        });

        Check.Case("a full queue is drained in one frame", () =>
        {
            var window = Enabled(null);
            int moves = 0;
            window.MouseMoved += p => moves++;
            for (int i = 0; i < 300; i++) TestHooks.OrvikTest_PushEvent(window.WindowId, 0, 0.5f, 0.5f, 0f);
            Frame(window);
            Check.Equal(256, moves, "all queued records in one frame");
            Frame(window);
            Check.Equal(256, moves, "nothing left");
            Send(window, "OnDisable");
        });

        Check.Case("frames allocate nothing, with events and unchanged texts", () =>
        {
            var window = Enabled(new RenderTexture(64, 64, 0));
            int id = window.WindowId;
            int moves = 0, jumps = 0;
            window.MouseMoved += p => moves++;
            window.JumpToLocationRequested += i => jumps++;
            window.StatusText = "Ostvale";
            var names = new[] { "Harbour", "Mill" };
            window.SetLocationNames(names);
            Action update = Message(window, "Update");
            Action oneFrame = () =>
            {
                TestHooks.OrvikTest_PushEvent(id, 0, 0.25f, 0.75f, 0f);
                TestHooks.OrvikTest_PushCommand(id, 6, 1f);
                window.StatusText = "Ostvale";
                window.SetLocationNames(names);
                Frame(update);
            };
            for (int i = 0; i < 10; i++) oneFrame();
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 200; i++) oneFrame();
            long allocated = GC.GetAllocatedBytesForCurrentThread() - before;
            Check.Equal(0L, allocated, "bytes allocated over 200 frames");
            Check.Equal(210, moves, "moves raised");
            Check.Equal(210, jumps, "jumps raised");
            Send(window, "OnDisable");
        });
    }

    static int Main(string[] args)
    {
        TestHooks.UseGameFolder("default");
        Cases();
        int result = Check.RunAll(args);
        TestHooks.RemoveGameFolders();
        return result;
    }
}
