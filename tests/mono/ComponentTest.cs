// Drives the map window component through its engine lifecycle (enable, frames, disable, quit, reload)
// on the engine stand-in and the native test library: what it hands the window, the events it raises,
// what it keeps while no window is open, closed against minimised, and no per-frame garbage.
using System;
using System.Collections.Generic;
using System.IO;
using Orvik;
using StandIn;
using UnityEngine;
using UnityEngine.Rendering;

static partial class ComponentTest
{
    static OrvikMapWindow Enabled(RenderTexture texture) { return EngineSession.Enabled(texture); }
    static void Send(OrvikMapWindow window, string name) { EngineSession.Send(window, name); }
    static void Frame(OrvikMapWindow window, Camera camera = null) { EngineSession.Frame(window, camera); }

    static IntPtr HeldTexture(int id)
    {
        IntPtr native;
        float u0, v0, u1, v1;
        TestHooks.OrvikTest_GetFrameTexture(id, out native, out u0, out v0, out u1, out v1);
        return native;
    }

    static void LifecycleCases()
    {
        Check.Case("enable opens a window with the persisted settings, disable destroys it and leaves no hook", () =>
        {
            EngineSession.Start();
            string settings = TestHooks.UseGameFolder("component");
            File.WriteAllText(settings, "followPlayer=1\r\nsyncRotation=0\r\nmapRotation=12.50\r\nmapZoom=800.0\r\n");
            bool opened = false;
            var window = new OrvikMapWindow { Width = 320, Height = 200 };
            window.WindowOpened += () => opened = true;
            window.SetCartwellInstalled(true);
            Send(window, "OnEnable");
            int id = window.WindowId;
            Check.True(id > 0, "window id");
            Check.True(window.IsOpen, "open");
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
            Check.True(!window.IsOpen, "not open after disable");
            Check.Equal(-1, TestHooks.OrvikTest_CopyStatusText(id, new byte[4], 4), "record gone");
            Check.True(EngineSession.NoHooksLeft(), "no engine callback left after disable");
            int issued = PluginEvents.IssuedCount;
            Frame(window);
            Check.Equal(issued, PluginEvents.IssuedCount, "no render events after disable");
        });

        Check.Case("edit mode, quitting, a script reload and a new play session leave no window and no stale static", () =>
        {
            EngineSession.Start();
            Engine.IsPlaying = false;
            var editing = Enabled(null);
            Check.Equal(0, editing.WindowId, "edit mode opens no window");
            Check.True(EngineSession.NoHooksLeft(), "edit mode hooks nothing");
            Send(editing, "OnDisable");

            // Quitting: OnApplicationQuit closes the window; the OnDisable that follows and an OnEnable
            // during the quit open nothing.
            Engine.IsPlaying = true;
            var quitting = Enabled(null);
            int quitId = quitting.WindowId;
            Check.True(quitId > 0, "a window before quitting");
            Send(quitting, "OnApplicationQuit");
            Check.True(!OrvikNative.ORVIK_IsWindowOpen(quitId), "the window is gone at quit");
            Check.True(EngineSession.NoHooksLeft(), "no hook left at quit");
            Send(quitting, "OnDisable");
            Send(quitting, "OnEnable");
            Check.Equal(0, quitting.WindowId, "no window opens while quitting");
            Send(quitting, "OnDisable");

            // A script reload: the engine disables the component, builds it anew from its serialized
            // values and enables it again.
            var before = Enabled(null);
            int oldId = before.WindowId;
            Send(before, "OnDisable");
            Check.True(EngineSession.NoHooksLeft(), "no hook left across the reload");
            var after = Enabled(null);
            Check.True(!OrvikNative.ORVIK_IsWindowOpen(oldId), "the old window is gone");
            Check.True(after.WindowId > oldId, "a new window after the reload");
            Check.Equal(1, Engine.CameraCallbackSubscribers, "one camera hook, the new component's");
            EngineSession.Destroy(after);

            // A new play session with domain reload off keeps statics: what was decided under Direct3D 11
            // must not carry over to a session under another graphics API.
            EngineSession.Start();
            Engine.Device = GraphicsDeviceType.Vulkan;
            var nextSession = Enabled(null);
            Check.Equal(0, nextSession.WindowId, "the new session decides afresh: inert under Vulkan");
            Check.Equal(1, Engine.Warnings.Count, "and says so");
            Send(nextSession, "OnDisable");
            Check.True(EngineSession.NoHooksLeft(), "no hook left at the end");
        });

        Check.Case("under any graphics API but Direct3D 11 the component stays inert with one warning", () =>
        {
            foreach (GraphicsDeviceType device in new[] { GraphicsDeviceType.Direct3D12, GraphicsDeviceType.Vulkan, GraphicsDeviceType.OpenGLCore, GraphicsDeviceType.Null })
            {
                EngineSession.Start();
                Engine.Device = device;
                var texture = new RenderTexture(64, 64, 0);
                texture.Create();
                var camera = new Camera { targetTexture = texture };
                var first = Enabled(texture);
                var second = Enabled(texture);
                int issued = PluginEvents.IssuedCount;
                first.SetMapZoom(700f);
                first.StatusText = "kept";
                for (int i = 0; i < 3; i++)
                {
                    Frame(first, camera);
                    Frame(second, camera);
                }
                string what = device.ToString();
                Check.Equal(0, first.WindowId + second.WindowId, what + ": no window");
                Check.True(!first.Reopen(), what + ": Reopen opens nothing");
                Check.Equal(issued, PluginEvents.IssuedCount, what + ": no render event");
                Check.Equal(1, Engine.Warnings.Count, what + ": one warning for both components");
                Check.True(Engine.Warnings.Count == 1 && Engine.Warnings[0].Contains(what) && Engine.Warnings[0].Contains("Direct3D 11"),
                           what + ": the warning names the API and what is needed");
                Check.True(EngineSession.NoHooksLeft(), what + ": nothing hooked");
                Send(first, "OnDisable");
                Send(second, "OnDisable");
            }
        });

        Check.Case("setters while no window is open are kept and sent when it opens", () =>
        {
            EngineSession.Start();
            string settings = TestHooks.UseGameFolder("pending");
            File.WriteAllText(settings, "followPlayer=0\r\nsyncRotation=1\r\nmapRotation=10.00\r\nmapZoom=800.0\r\n");
            var window = new OrvikMapWindow();
            window.SetFollowPlayer(true);
            window.SetMapRotation(45f);
            window.SetMapZoom(250f);
            window.SetCartwellInstalled(true);
            window.StatusText = "Before";
            window.SetLocationNames(new[] { "Harbour", "Mill", "Quay" });
            window.SetLocoNames(new[] { "Nightliner" });
            Send(window, "OnEnable");
            int id = window.WindowId;
            int follow, sync;
            float rotation, zoom;
            OrvikNative.ORVIK_GetPersistedState(id, out follow, out sync, out rotation, out zoom);
            Check.Equal(1, follow, "follow set before opening");
            Check.Equal(1, sync, "sync not set: the window's own value");
            Check.Equal(45f, rotation, "rotation set before opening");
            Check.Equal(250f, zoom, "zoom set before opening");
            Check.Equal(10f, window.PersistedSettings.MapRotation, "the persisted settings as read from the file");
            Check.Equal(1, TestHooks.OrvikTest_GetCartwellInstalled(id), "add-on flag");
            Check.Bytes(TestHooks.Utf8("Before"), TestHooks.StatusBytes(id), "status at once, before any frame");
            Check.Equal(3, TestHooks.OrvikTest_NameCount(id, TestHooks.LocationList), "locations at once");
            Check.Equal(1, TestHooks.OrvikTest_NameCount(id, TestHooks.LocoList), "locos at once");

            // Sent once: the next window keeps what the last one saved, not the values set long ago.
            window.SetMapZoom(600f);
            Send(window, "OnDisable");
            Send(window, "OnEnable");
            OrvikNative.ORVIK_GetPersistedState(window.WindowId, out follow, out sync, out rotation, out zoom);
            Check.Equal(600f, zoom, "the last zoom, saved by the window that closed");
            Check.Equal(1, TestHooks.OrvikTest_GetCartwellInstalled(window.WindowId), "add-on flag again");
            Send(window, "OnDisable");
            TestHooks.UseGameFolder("default");
        });

        Check.Case("closed is not minimised: WindowClosed once, no frames or polls to a closed window, Reopen", () =>
        {
            EngineSession.Start();
            TestHooks.UseGameFolder("reopen");
            var texture = new RenderTexture(64, 64, 0);
            texture.Create();
            int closedEvents = 0, opened = 0, moves = 0;
            var window = Enabled(texture);
            window.WindowClosed += () => closedEvents++;
            window.WindowOpened += () => opened++;
            window.MouseMoved += p => moves++;
            int id = window.WindowId;

            TestHooks.OrvikTest_SetClientSize(id, 0, 0);
            TestHooks.OrvikTest_PushEvent(id, 0, 0.5f, 0.5f, 0f);
            int issued = PluginEvents.IssuedCount;
            Frame(window);
            Check.True(window.IsOpen, "minimised is open");
            Check.Equal(0, window.ClientSize.x + window.ClientSize.y, "minimised reads 0 by 0");
            Check.Equal(1, moves, "a minimised window is polled");
            Check.Equal(issued + 1, PluginEvents.IssuedCount, "and gets its frames");
            Check.Equal(0, closedEvents, "not closed");

            window.SetMapZoom(321f);
            Check.Equal(1, TestHooks.OrvikTest_CloseByUser(id), "the player closes the window");
            Check.True(TestHooks.WaitUntil(() => !OrvikNative.ORVIK_IsWindowOpen(id), 2000), "closed in the plugin");
            Check.True(!window.IsOpen, "IsOpen at once");
            // A move waits in the closed window's queue, so that a poll would deliver it.
            Check.Equal(1, TestHooks.OrvikTest_PushEvent(id, 0, 0.5f, 0.5f, 0f), "a move queued after closing");
            issued = PluginEvents.IssuedCount;
            for (int i = 0; i < 3; i++) Frame(window);
            Check.Equal(1, closedEvents, "WindowClosed raised once");
            Check.Equal(2, moves, "one last poll when the close is seen, which delivers what the window queued, then none");
            Check.Equal(issued, PluginEvents.IssuedCount, "no render event after closing");
            Check.Equal(0, window.WindowId, "no window id");
            Check.Equal(-1, TestHooks.OrvikTest_CopyStatusText(id, new byte[4], 4), "the closed window's record is freed");
            Check.True(EngineSession.NoHooksLeft(), "no hook while closed");

            Check.True(window.Reopen(), "Reopen");
            Check.True(window.WindowId > id && window.IsOpen, "a new window");
            Check.Equal(1, opened, "WindowOpened on reopening");
            Check.Equal(321f, window.PersistedSettings.MapZoom, "where it was: the settings the closed window saved");
            Check.True(window.Reopen(), "Reopen of an open window keeps it");
            Frame(window);
            Check.Equal(texture.GetNativeTexturePtr(), HeldTexture(window.WindowId), "the texture goes to the new window");
            Send(window, "OnDisable");
            Check.True(!window.Reopen(), "no Reopen while disabled");
            TestHooks.UseGameFolder("default");
        });
    }

    static void EventCases()
    {
        Check.Case("the engine stand-in keeps Unity's null rule: a destroyed object compares equal to null", () =>
        {
            var live = new RenderTexture(8, 8, 0);
            var destroyed = new RenderTexture(8, 8, 0);
            UnityEngine.Object.Destroy(destroyed);
            UnityEngine.Object nothing = null;
            Check.True(live != null && (bool)live && !live.Equals(null), "a live object is not null");
            Check.True(destroyed == null && !(bool)destroyed && destroyed.Equals(null) && nothing == destroyed, "a destroyed one is");
            Check.True(!ReferenceEquals(destroyed, null), "although its reference is still there");
        });

        Check.Case("mouse records and each overlay command raise their events in queue order", () =>
        {
            EngineSession.Start();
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
            // A row for every kind and every command of the plugin's lists (HeaderTest holds the enums to
            // them), so that a code added there is raised here too or fails this case.
            var kinds = new SortedSet<int>();
            var commands = new SortedSet<int>();
            foreach (var p in pushes)
            {
                if (p.expect == null) continue;
                kinds.Add((int)p.kind);
                if (p.kind == InputEventKind.Command) commands.Add((int)p.x);
            }
            Check.Equal(Codes(typeof(InputEventKind)), string.Join(" ", kinds), "a row for every event kind");
            Check.Equal(Codes(typeof(OverlayCommand)), string.Join(" ", commands), "a row for every overlay command");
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

        Check.Case("a subscriber that throws is logged and the others still get that event and the rest of the frame's", () =>
        {
            EngineSession.Start();
            var window = Enabled(null);
            int id = window.WindowId;
            var log = new List<string>();
            Action<int> unsubscribed = i => log.Add("removed " + i);
            window.JumpToLocationRequested += i => log.Add("first " + i);
            window.JumpToLocationRequested += i => { throw new InvalidOperationException("game bug " + i); };
            window.JumpToLocationRequested += unsubscribed;
            window.JumpToLocationRequested += i => log.Add("last " + i);
            window.JumpToLocationRequested -= unsubscribed;
            window.MouseWheel += (p, d) => { throw new ArgumentException("wheel bug"); };
            window.MouseWheel += (p, d) => log.Add("wheel " + d);
            window.CenterOnPlayerRequested += () => { throw new NullReferenceException("center bug"); };
            window.ResetRotationRequested += () => log.Add("reset");
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.JumpToLocation, 1f);
            TestHooks.OrvikTest_PushEvent(id, (int)InputEventKind.Wheel, 0.5f, 0.5f, 2f);
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.CenterOnPlayer, 0f);
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.JumpToLocation, 2f);
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.ResetRotation, 0f);
            Frame(window);
            Check.Equal("first 1, last 1, wheel 2, first 2, last 2, reset", string.Join(", ", log), "every other subscriber, in order");
            Check.Equal(4, Engine.Exceptions.Count, "each exception logged");
            Check.True(Engine.Exceptions.Count == 4 && Engine.Exceptions[0].Message == "game bug 1" && Engine.Exceptions[3].Message == "game bug 2",
                       "the subscribers' own exceptions");
            Send(window, "OnDisable");
        });

        Check.Case("an overlay pick is resolved against the list it was picked from, and dropped when that list is gone", () =>
        {
            EngineSession.Start();
            var window = Enabled(null);
            int id = window.WindowId;
            var log = new List<string>();
            window.FollowLocoRequested += i => log.Add("loco " + i);
            window.JumpToLocationRequested += i => log.Add("jump " + i);
            // The window opened with empty lists (revision 1 of each); every change the game makes is
            // handed over once, the next revision.
            var locoLists = new[]
            {
                new[] { "Nightliner", "Ostvale Flyer", "Mill Shunter" },       // revision 2
                new[] { "Mill Shunter", "Nightliner", "Ostvale Flyer" },       // 3: sorted by distance
                new[] { "Mill Shunter", "Ostvale Flyer" },                     // 4: the Nightliner left
                new[] { "Shunter", "Shunter", "Nightliner" },                  // 5: two of one name
                new[] { "Nightliner", "Shunter", "Shunter" },                  // 6
            };
            foreach (string[] names in locoLists)
            {
                window.SetLocoNames(names);
                Frame(window);
            }
            window.SetLocationNames(new[] { "Harbour", "Mill" });              // location revision 2
            Frame(window);
            window.SetLocationNames(new[] { "Quay", "Mill", "Harbour" });      // 3
            Frame(window);
            var picks = new[]
            {
                new { code = OverlayCommand.FollowLoco, index = 0, revision = 6, expect = "loco 0" },
                new { code = OverlayCommand.FollowLoco, index = 2, revision = 6, expect = "loco 2" },
                new { code = OverlayCommand.FollowLoco, index = 1, revision = 5, expect = "loco 2" },   // the second Shunter
                new { code = OverlayCommand.FollowLoco, index = 2, revision = 5, expect = "loco 0" },
                new { code = OverlayCommand.FollowLoco, index = 0, revision = 4, expect = (string)null }, // left the list
                new { code = OverlayCommand.FollowLoco, index = 0, revision = 3, expect = (string)null }, // no name of today's list
                new { code = OverlayCommand.FollowLoco, index = 0, revision = 2, expect = (string)null }, // no longer held
                new { code = OverlayCommand.FollowLoco, index = 5, revision = 6, expect = (string)null }, // beyond its list
                new { code = OverlayCommand.FollowLoco, index = 1, revision = 0, expect = "loco 1" },   // no revision: as it came
                new { code = OverlayCommand.JumpToLocation, index = 0, revision = 2, expect = "jump 2" },
                new { code = OverlayCommand.JumpToLocation, index = 1, revision = 3, expect = "jump 1" },
                new { code = OverlayCommand.JumpToLocation, index = 0, revision = 7, expect = (string)null }, // never handed
            };
            var expected = new List<string>();
            foreach (var p in picks)
            {
                TestHooks.OrvikTest_PushEvent(id, (int)InputEventKind.Command, (float)p.code, p.index, p.revision);
                if (p.expect != null) expected.Add(p.expect);
            }
            Frame(window);
            Check.Equal(string.Join(", ", expected), string.Join(", ", log), "picks as the game's lists of today know them");
            Send(window, "OnDisable");
        });

        Check.Case("a full queue is drained in one frame", () =>
        {
            EngineSession.Start();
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

        Check.Case("pointer positions become viewport points and rays of the map camera, y flipped", () =>
        {
            EngineSession.Start();
            var texture = new RenderTexture(64, 64, 0);
            var camera = new Camera { targetTexture = texture };
            var cases = new[]
            {
                new { rect = new Rect(0f, 0f, 1f, 1f), view = new Rect(0f, 0f, 1f, 1f), pointer = new Vector2(0f, 0f), expect = new Vector2(0f, 1f) },
                new { rect = new Rect(0f, 0f, 1f, 1f), view = new Rect(0f, 0f, 1f, 1f), pointer = new Vector2(1f, 1f), expect = new Vector2(1f, 0f) },
                new { rect = new Rect(0f, 0f, 1f, 1f), view = new Rect(0f, 0f, 1f, 1f), pointer = new Vector2(0.25f, 0.75f), expect = new Vector2(0.25f, 0.25f) },
                new { rect = new Rect(0.5f, 0.5f, 0.5f, 0.5f), view = new Rect(0f, 0f, 1f, 1f), pointer = new Vector2(0.5f, 0.5f), expect = new Vector2(0.75f, 0.75f) },
                new { rect = new Rect(0f, 0f, 1f, 1f), view = new Rect(0f, 0.5f, 1f, 0.5f), pointer = new Vector2(0.5f, 0.25f), expect = new Vector2(0.5f, 0.5f) },
                new { rect = new Rect(0f, 0f, 1f, 1f), view = new Rect(0f, 0f, 1f, 1f), pointer = new Vector2(1.5f, -0.5f), expect = new Vector2(1.5f, 1.5f) },
            };
            var window = new OrvikMapWindow { MapTexture = texture, MapCamera = camera };
            foreach (var c in cases)
            {
                window.TextureRect = c.rect;
                camera.rect = c.view;
                Vector2 point = window.PointerToViewportPoint(c.pointer);
                Ray ray = window.PointerToRay(c.pointer);
                string what = "pointer " + c.pointer + " in " + c.rect.x + "," + c.rect.y + " view " + c.view.y;
                Check.True(Near(point.x, c.expect.x) && Near(point.y, c.expect.y), what + ": viewport " + point + ", expected " + c.expect);
                Check.True(Near(ray.origin.x, c.expect.x) && Near(ray.origin.y, c.expect.y), what + ": ray through the same point");
            }
            bool threw = false;
            try { new OrvikMapWindow().PointerToRay(new Vector2(0.5f, 0.5f)); }
            catch (InvalidOperationException) { threw = true; }
            Check.True(threw, "a ray without a map camera is refused with a reason");
        });

        Check.Case("frames allocate nothing on every route, with events, unchanged texts and the sRGB copy", () =>
        {
            // The counter must be seen to count before a 0 from it means anything.
            long probe = GC.GetAllocatedBytesForCurrentThread();
            var known = new byte[4096];
            Check.True(GC.GetAllocatedBytesForCurrentThread() - probe >= known.Length, "the allocation counter counts a known allocation");

            var routes = new[]
            {
                new { name = "built-in, map camera", scriptable = false, camera = true, hdr = false, skips = false, hdrp = false },
                new { name = "scriptable, map camera", scriptable = true, camera = true, hdr = false, skips = false, hdrp = false },
                new { name = "built-in, end of frame", scriptable = false, camera = false, hdr = false, skips = false, hdrp = false },
                new { name = "scriptable, end of context", scriptable = true, camera = false, hdr = false, skips = false, hdrp = false },
                new { name = "linear HDR copy", scriptable = false, camera = true, hdr = true, skips = false, hdrp = false },
                new { name = "map camera off on every other frame", scriptable = false, camera = true, hdr = false, skips = true, hdrp = false },
                new { name = "HDRP, map camera off on every other frame, its history kept", scriptable = true, camera = true, hdr = false, skips = true, hdrp = true },
            };
            foreach (var route in routes)
            {
                EngineSession.Start();
                Engine.ScriptablePipeline = route.scriptable;
                if (route.hdrp) Engine.Pipeline = new UnityEngine.Rendering.HighDefinition.HDRenderPipelineAsset();
                if (route.hdr) Engine.ColourSpace = ColorSpace.Linear;
                var texture = new RenderTexture(64, 64, 0, route.hdr ? RenderTextureFormat.ARGBHalf : RenderTextureFormat.ARGB32, RenderTextureReadWrite.Linear);
                texture.Create();
                Camera camera = route.camera ? new Camera { targetTexture = texture } : null;
                if (route.hdrp)
                {
                    var holder = new GameObject("map");
                    camera = holder.AddComponent<Camera>();
                    camera.targetTexture = texture;
                    holder.AddComponent<UnityEngine.Rendering.HighDefinition.HDAdditionalCameraData>();
                }
                var window = Enabled(texture);
                int id = window.WindowId;
                int moves = 0, jumps = 0;
                window.MouseMoved += p => moves++;
                window.JumpToLocationRequested += i => jumps++;
                window.StatusText = "Ostvale";
                var names = new[] { "Harbour", "Mill" };
                window.SetLocationNames(names);
                Action update = EngineSession.Message(window, "Update");
                bool shown = true;
                Action oneFrame = () =>
                {
                    // Not due while the window has no size: the stand-in's plugin says so.
                    if (route.skips) TestHooks.OrvikTest_SetClientSize(id, (shown = !shown) ? 320 : 0, 200);
                    TestHooks.OrvikTest_PushEvent(id, 0, 0.25f, 0.75f, 0f);
                    TestHooks.OrvikTest_PushCommand(id, 6, 1f);
                    window.StatusText = "Ostvale";
                    window.SetLocationNames(names);
                    Engine.Frame(update, camera);
                };
                for (int i = 0; i < 10; i++) oneFrame();
                int issued = PluginEvents.IssuedCount;
                long before = GC.GetAllocatedBytesForCurrentThread();
                for (int i = 0; i < 200; i++) oneFrame();
                long allocated = GC.GetAllocatedBytesForCurrentThread() - before;
                Check.Equal(0L, allocated, route.name + ": bytes allocated over 200 frames");
                Check.Equal(issued + (route.skips ? 100 : 200), PluginEvents.IssuedCount, route.name + ": one render event a frame shown");
                if (route.skips) Check.Equal(105, Engine.Renders(camera), route.name + ": the map camera rendered on the frames shown");
                if (route.hdrp) Check.Equal(1, UnityEngine.Rendering.HighDefinition.HDRenderPipelineAsset.HistoryCreations(camera), route.name + ": its history made once");
                Check.Equal(210, moves, route.name + ": moves raised");
                Check.Equal(210, jumps, route.name + ": jumps raised");
                Send(window, "OnDisable");
            }
        });
    }

    static void SampleCases()
    {
        Check.Case("the sample sets up the map camera, a texture at the client size and the component", () =>
        {
            EngineSession.Start();
            var map = new GameObject("Map");
            var setup = map.AddComponent<Orvik.Samples.OrvikMapWindowSetup>();
            OrvikMapWindow window = map.GetComponent<OrvikMapWindow>();
            Check.True(setup != null && window != null, "the setup script brings the component");
            Check.True(window.IsOpen, "the window is open");
            Camera camera = window.MapCamera;
            Check.True(camera != null && camera.targetTexture == window.MapTexture && camera.orthographic, "an orthographic camera renders the map texture");
            Check.True(window.MatchClientSize, "the texture follows the client size");
            Check.True(window.RenderMapOnlyWhenShown, "the map camera renders only for frames shown");
            int id = window.WindowId;
            TestHooks.OrvikTest_SetClientSize(id, 500, 400);
            var log = new EventLog(() => window.WindowId, () => window.MapTexture);
            for (int i = 0; i < 3; i++) Frame(window, camera);
            PluginEvents.OnIssue = null;
            Check.True(window.MapTexture.width == 500 && window.MapTexture.height == 400, "the texture has the client size");
            Check.True(log.phases.Count >= 2 && log.phases.TrueForAll(p => p == "camera"), "frames go out after the map camera");
            Check.Equal(0, log.badTextures, "the live texture at every event");
            float before = camera.orthographicSize;
            TestHooks.OrvikTest_PushEvent(id, (int)InputEventKind.Wheel, 0.5f, 0.5f, 1f);
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.SetRotation, 90f);
            Frame(window, camera);
            Check.True(camera.orthographicSize < before, "the wheel zooms in");
            int follow, sync;
            float rotation, zoom;
            OrvikNative.ORVIK_GetPersistedState(id, out follow, out sync, out rotation, out zoom);
            Check.Equal(camera.orthographicSize * 2f, zoom, "and tells the window");
            Check.Equal(90f, camera.transform.localRotation.euler.y, "the compass turns the camera");
            // Minimised, the window shows nothing: the sample's camera sits the frames out.
            int renders = Engine.Renders(camera);
            TestHooks.OrvikTest_SetClientSize(id, 0, 0);
            for (int i = 0; i < 3; i++) Frame(window, camera);
            Check.Equal(renders, Engine.Renders(camera), "no map renders while minimised");
            TestHooks.OrvikTest_SetClientSize(id, 500, 400);
            Frame(window, camera);
            Check.Equal(renders + 1, Engine.Renders(camera), "and renders again once shown");
            EngineSession.Destroy(window);
            EngineSession.Send(window, "OnDisable");
        });
    }

    static bool Near(float a, float b) { return Math.Abs(a - b) < 1e-5f; }

    // An enum's values in ascending order, space-separated.
    static string Codes(Type codes)
    {
        var values = new SortedSet<int>();
        foreach (object value in Enum.GetValues(codes)) values.Add((int)value);
        return string.Join(" ", values);
    }

    static int Main(string[] args)
    {
        TestHooks.UseGameFolder("default");
        LifecycleCases();
        EventCases();
        FrameCases();
        CameraCases();
        GameCameraCases();
        SampleCases();
        int result = Check.RunAll(args);
        TestHooks.RemoveGameFolders();
        return result;
    }
}
