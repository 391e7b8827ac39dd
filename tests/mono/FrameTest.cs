// What the component hands the window before each render event, and when the event goes out: texture
// faults in the frame they happen, the linear HDR copy, the upright rectangle, each pipeline's route,
// and a map texture that follows the client size.
using System;
using System.Collections.Generic;
using Orvik;
using StandIn;
using UnityEngine;
using UnityEngine.Rendering;

static partial class ComponentTest
{
    // At every plugin event: which frame and phase it went out in, and whether the texture the plugin
    // holds was then the live texture of the one given (created, its current pointer).
    sealed class EventLog
    {
        public readonly List<string> phases = new List<string>();
        public readonly List<int> frames = new List<int>();
        public int badTextures;

        public EventLog(Func<int> windowId, Func<RenderTexture> shown)
        {
            PluginEvents.OnIssue = id =>
            {
                phases.Add(Engine.Phase);
                frames.Add(Time.frameCount);
                RenderTexture texture = shown();
                IntPtr held = HeldTexture(windowId());
                bool live = texture != null && texture.IsCreated() && held == texture.GetNativeTexturePtr();
                if (!live) badTextures++;
            };
        }
    }

    static RenderTexture Created(int width, int height, RenderTextureFormat format = RenderTextureFormat.ARGB32)
    {
        var texture = new RenderTexture(width, height, 0, format, RenderTextureReadWrite.Default) { name = "map" };
        texture.Create();
        return texture;
    }

    static void FrameCases()
    {
        Check.Case("every frame issues the render event; texture, status and lists go over on change", () =>
        {
            EngineSession.Start();
            var texture = Created(256, 128);
            var camera = new Camera { targetTexture = texture };
            var window = Enabled(texture);
            int id = window.WindowId;
            window.StatusText = "Ostvale \u00e9";
            window.SetLocoNames(new[] { "\U0001F682 Nightliner", "" });
            window.SetLocationNames(new List<string> { "Harbour", "Mill" });
            int issued = PluginEvents.IssuedCount;
            Frame(window, camera);
            Frame(window, camera);
            Check.Equal(issued + 2, PluginEvents.IssuedCount, "one render event per frame");
            Check.Equal(id, PluginEvents.LastEventId, "event id is the window id");
            Check.Equal(OrvikNative.ORVIK_GetRenderEventFunc(), PluginEvents.LastCallback, "the plugin's callback");
            Check.Equal(texture.GetNativeTexturePtr(), HeldTexture(id), "texture");
            Check.Bytes(TestHooks.Utf8("Ostvale \u00e9"), TestHooks.StatusBytes(id), "status");
            Check.Equal(2, TestHooks.OrvikTest_NameCount(id, TestHooks.LocoList), "loco names, trailing empty one kept");
            Check.Bytes(TestHooks.Utf8("\U0001F682 Nightliner"), TestHooks.NameBytes(id, TestHooks.LocoList, 0), "loco 0");
            Check.Equal(2, TestHooks.OrvikTest_NameCount(id, TestHooks.LocationList), "location names");

            // A new window starts from the plugin's defaults: the component sends everything again.
            Send(window, "OnDisable");
            Send(window, "OnEnable");
            Check.Equal(id + 1, window.WindowId, "a new window");
            Frame(window, camera);
            Check.Bytes(TestHooks.Utf8("Ostvale \u00e9"), TestHooks.StatusBytes(window.WindowId), "status again");
            Check.Equal(2, TestHooks.OrvikTest_NameCount(window.WindowId, TestHooks.LocationList), "locations again");
            Check.Equal(texture.GetNativeTexturePtr(), HeldTexture(window.WindowId), "texture again");
            Send(window, "OnDisable");
        });

        Check.Case("a texture fault skips the event of the frame it happens in, and the plugin never holds a dead texture", () =>
        {
            var faults = new[]
            {
                new { name = "destroyed", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => UnityEngine.Object.Destroy(t)), recovers = false },
                new { name = "released by the game", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => t.Release()), recovers = false },
                new { name = "re-created, same size", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.Create(); }), recovers = true },
                new { name = "re-created, new size", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.width = 96; t.Create(); }), recovers = true },
                new { name = "taken away", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => w.MapTexture = null), recovers = false },
            };
            foreach (var c in faults)
            {
                EngineSession.Start();
                var texture = Created(64, 64);
                var camera = new Camera { targetTexture = texture };
                OrvikMapWindow window = Enabled(texture);
                var log = new EventLog(() => window.WindowId, () => window.MapTexture);
                Frame(window, camera);
                Frame(window, camera);
                int creations = Engine.Creations(texture);
                int before = log.frames.Count;
                // The fault comes after the component's Update, right before the camera renders.
                RenderTexture faulty = texture;
                Engine.Frame(() => { EngineSession.Message(window, "Update")(); c.fault(window, faulty); }, camera);
                int faultFrame = Time.frameCount;
                Check.Equal(before, log.frames.Count, c.name + ": no event in the frame of the fault");
                bool heldOk = texture.IsCreated() && window.MapTexture != null ? HeldTexture(window.WindowId) == texture.GetNativeTexturePtr()
                                                                                : HeldTexture(window.WindowId) == IntPtr.Zero;
                Check.True(heldOk, c.name + ": the plugin holds the new pointer, or none");
                Frame(window, camera);
                Frame(window, camera);
                Check.Equal(c.recovers ? before + 2 : before, log.frames.Count, c.name + ": events in the frames after");
                Check.Equal(0, log.badTextures, c.name + ": at every event the plugin held the live texture");
                if (c.name == "released by the game")
                    Check.Equal(creations, Engine.Creations(texture), c.name + ": not created again by the component");
                Check.True(log.frames.IndexOf(faultFrame) < 0, c.name + ": nothing stood for the frame of the fault");
                Send(window, "OnDisable");
                PluginEvents.OnIssue = null;
            }
        });

        Check.Case("a float map in linear colour space goes over as an 8-bit sRGB copy made before each event", () =>
        {
            var cases = new[]
            {
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGBHalf, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGBFloat, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.RGB111110Float, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB32, copied = false },
                new { space = ColorSpace.Gamma, format = RenderTextureFormat.ARGBHalf, copied = false },
            };
            foreach (var c in cases)
            {
                EngineSession.Start();
                Engine.ColourSpace = c.space;
                string what = c.space + " " + c.format;
                var texture = Created(128, 64, c.format);
                var camera = new Camera { targetTexture = texture };
                OrvikMapWindow window = Enabled(texture);
                int blits = PluginEvents.BlitCount, issued = PluginEvents.IssuedCount;
                var orderOk = true;
                PluginEvents.OnIssue = id => orderOk &= !c.copied || (PluginEvents.BlitCount - blits == PluginEvents.IssuedCount - issued);
                for (int i = 0; i < 3; i++) Frame(window, camera);
                PluginEvents.OnIssue = null;
                IntPtr held = HeldTexture(window.WindowId);
                RenderTexture copy = PluginEvents.LastBlitDest;
                if (!c.copied)
                {
                    Check.Equal(blits, PluginEvents.BlitCount, what + ": no copy");
                    Check.Equal(texture.GetNativeTexturePtr(), held, what + ": the map itself");
                    Check.Equal(0, Engine.Logs.Count, what + ": nothing logged");
                    Send(window, "OnDisable");
                    continue;
                }
                Check.Equal(blits + 3, PluginEvents.BlitCount, what + ": one copy a frame");
                Check.True(orderOk, what + ": each copy made before its event");
                Check.True(PluginEvents.LastBlitSource == texture, what + ": copied from the map");
                Check.True(copy != null && copy != texture && copy.format == RenderTextureFormat.ARGB32 && copy.sRGB, what + ": into an 8-bit sRGB texture");
                Check.True(copy != null && held == copy.GetNativeTexturePtr(), what + ": the plugin shows the copy");
                Check.True(copy != null && copy.width == 128 && copy.height == 64, what + ": of the map's size");
                Check.Equal(1, Engine.Logs.Count, what + ": one log line saying so");
                Check.Equal(3, PluginEvents.IssuedCount - issued, what + ": frames go on");
                // A new map size gives a new copy; the old one is destroyed, as is the last at disable.
                texture.Release();
                texture.width = 256;
                texture.Create();
                Frame(window, camera);
                Frame(window, camera);
                RenderTexture resized = PluginEvents.LastBlitDest;
                Check.True(resized != null && resized.width == 256 && copy == null, what + ": a copy of the new size, the old one destroyed");
                Send(window, "OnDisable");
                Check.True(resized == null, what + ": the copy is destroyed at disable");
            }
        });

        Check.Case("the default rectangle shows the map upright where UVs start at the top; Flip Vertically turns it", () =>
        {
            var cases = new[]
            {
                new { top = true, flip = false, rect = new Rect(0f, 0f, 1f, 1f), expect = new[] { 0f, 1f, 1f, 0f } },
                new { top = true, flip = true, rect = new Rect(0f, 0f, 1f, 1f), expect = new[] { 0f, 0f, 1f, 1f } },
                new { top = false, flip = false, rect = new Rect(0f, 0f, 1f, 1f), expect = new[] { 0f, 0f, 1f, 1f } },
                new { top = false, flip = true, rect = new Rect(0f, 0f, 1f, 1f), expect = new[] { 0f, 1f, 1f, 0f } },
                new { top = true, flip = false, rect = new Rect(0.25f, 0.5f, 0.5f, 0.25f), expect = new[] { 0.25f, 0.75f, 0.75f, 0.5f } },
                new { top = false, flip = false, rect = new Rect(0.25f, 1f, 0.5f, -1f), expect = new[] { 0.25f, 1f, 0.75f, 0f } },
                new { top = true, flip = false, rect = new Rect(1f, 0f, -1f, 1f), expect = new[] { 1f, 1f, 0f, 0f } },
            };
            foreach (var c in cases)
            {
                EngineSession.Start();
                Engine.UVStartsAtTop = c.top;
                var texture = Created(32, 32);
                OrvikMapWindow window = Enabled(texture);
                window.TextureRect = c.rect;
                window.FlipVertically = c.flip;
                Frame(window);
                IntPtr native;
                float u0, v0, u1, v1;
                TestHooks.OrvikTest_GetFrameTexture(window.WindowId, out native, out u0, out v0, out u1, out v1);
                string what = "starts at top " + c.top + ", flip " + c.flip + ", rect " + c.rect.x + "," + c.rect.y + "," + c.rect.width + "," + c.rect.height;
                Check.True(u0 == c.expect[0] && v0 == c.expect[1] && u1 == c.expect[2] && v1 == c.expect[3],
                           what + ": got " + u0 + "," + v0 + "," + u1 + "," + v1);
                Send(window, "OnDisable");
            }
        });

        Check.Case("each pipeline's route issues one event a frame, after the map camera or at the frame's end", () =>
        {
            var routes = new[]
            {
                new { name = "built-in, camera rendering into the map", scriptable = false, camera = "target", resumes = true, phase = "camera" },
                new { name = "built-in, the Map Camera field", scriptable = false, camera = "field", resumes = true, phase = "camera" },
                new { name = "scriptable, camera rendering into the map", scriptable = true, camera = "target", resumes = true, phase = "camera" },
                new { name = "scriptable, the Map Camera field", scriptable = true, camera = "field", resumes = true, phase = "camera" },
                new { name = "built-in, no map camera", scriptable = false, camera = "other", resumes = true, phase = "end of frame" },
                new { name = "scriptable, no map camera", scriptable = true, camera = "other", resumes = true, phase = "end of context" },
                new { name = "editor, Scene view focused, map camera", scriptable = false, camera = "target", resumes = false, phase = "camera" },
                new { name = "editor, Scene view focused, no map camera", scriptable = false, camera = "none", resumes = false, phase = "update" },
            };
            foreach (var r in routes)
            {
                EngineSession.Start();
                Engine.Platform = RuntimePlatform.WindowsEditor;
                Engine.ScriptablePipeline = r.scriptable;
                Engine.EndOfFrameResumes = r.resumes;
                var texture = Created(64, 64);
                Camera rendering = null, field = null;
                if (r.camera == "target") rendering = new Camera { targetTexture = texture };
                if (r.camera == "field") rendering = field = new Camera { targetTexture = Created(16, 16) };
                if (r.camera == "other") rendering = new Camera { targetTexture = Created(16, 16) };
                OrvikMapWindow window = EngineSession.Enabled(texture, w => w.MapCamera = field);
                var log = new EventLog(() => window.WindowId, () => window.MapTexture);
                for (int i = 0; i < 6; i++) Frame(window, rendering);
                PluginEvents.OnIssue = null;
                // The first frames may still go by the fallback; from the third on the route is settled.
                var settled = log.phases.GetRange(Math.Min(2, log.phases.Count), Math.Max(0, log.phases.Count - 2));
                bool onePerFrame = true;
                for (int i = 1; i < log.frames.Count; i++) onePerFrame &= log.frames[i] == log.frames[i - 1] + 1;
                Check.True(log.frames.Count >= 5, r.name + ": an event in every frame (" + log.frames.Count + " in 6)");
                Check.True(onePerFrame, r.name + ": one event for each frame");
                Check.True(settled.TrueForAll(p => p == r.phase), r.name + ": issued in " + string.Join(", ", settled) + ", expected " + r.phase);
                Check.Equal(0, log.badTextures, r.name + ": the live texture at every event");
                Send(window, "OnDisable");
            }
        });

        Check.Case("the map texture follows the client size, bounded, and a released one is left alone", () =>
        {
            EngineSession.Start();
            var texture = Created(320, 200);
            var camera = new Camera { targetTexture = texture };
            OrvikMapWindow window = EngineSession.Enabled(texture, w => { w.MatchClientSize = true; w.MaxTextureSize = 2048; });
            var log = new EventLog(() => window.WindowId, () => window.MapTexture);
            int id = window.WindowId;
            var sizes = new[]
            {
                new { client = new Vector2Int(500, 300), expect = new Vector2Int(500, 300) },
                new { client = new Vector2Int(4096, 1024), expect = new Vector2Int(2048, 512) },
                new { client = new Vector2Int(1000, 3000), expect = new Vector2Int(683, 2048) },
                new { client = new Vector2Int(0, 0), expect = new Vector2Int(683, 2048) },
                new { client = new Vector2Int(640, 480), expect = new Vector2Int(640, 480) },
            };
            foreach (var s in sizes)
            {
                TestHooks.OrvikTest_SetClientSize(id, s.client.x, s.client.y);
                Frame(window, camera);
                Frame(window, camera);
                string what = "client " + s.client.x + " x " + s.client.y;
                Check.Equal(s.expect.x, texture.width, what + ": width");
                Check.Equal(s.expect.y, texture.height, what + ": height");
                Check.Equal(texture.GetNativeTexturePtr(), HeldTexture(id), what + ": the re-created texture went over");
            }
            Check.Equal(0, log.badTextures, "the live texture at every event");
            texture.Release();
            TestHooks.OrvikTest_SetClientSize(id, 300, 300);
            int creations = Engine.Creations(texture);
            // As many frames as a resize above was given.
            Frame(window, camera);
            Frame(window, camera);
            Check.Equal(creations, Engine.Creations(texture), "a released map texture is not created again");
            PluginEvents.OnIssue = null;
            Send(window, "OnDisable");
        });
    }
}
