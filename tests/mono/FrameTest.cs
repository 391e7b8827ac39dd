// What the component hands the window before each render event, and when the event goes out: texture
// faults in the frame they happen, the linear HDR copy, the upright rectangle, each pipeline's route,
// and a map texture that follows the client size.
using System;
using System.Collections.Generic;
using Orvik;
using StandIn;
using UnityEngine;
using UnityEngine.Experimental.Rendering;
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

    // The rectangle the component hands the plugin for this texture rectangle, as a frame hands it over.
    static Vector4 OrvikFrameSourceRect(Rect rect, bool flip)
    {
        var texture = Created(32, 32);
        OrvikMapWindow window = EngineSession.Enabled(texture, w => { w.TextureRect = rect; w.FlipVertically = flip; });
        Frame(window);
        IntPtr native;
        float u0, v0, u1, v1;
        TestHooks.OrvikTest_GetFrameTexture(window.WindowId, out native, out u0, out v0, out u1, out v1);
        Send(window, "OnDisable");
        return new Vector4(u0, v0, u1, v1);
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
                new { name = "re-created, same size, then RefreshTexture", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.Create(); w.RefreshTexture(); }), recovers = true },
                new { name = "re-created, new size", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.width = 96; t.Create(); }), recovers = true },
                new { name = "re-created, another format", fault = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.graphicsFormat = GraphicsFormat.B8G8R8A8_SRGB; t.Create(); }), recovers = true },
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
                texture = window.MapTexture ?? texture;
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

        Check.Case("the native pointer is asked for only when the texture changed, or when the game says it did", () =>
        {
            // Each change comes after the component's Update, right before the cameras render.
            var changes = new[]
            {
                new { name = "nothing", change = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { }), seen = true },
                new { name = "another texture", change = (Action<OrvikMapWindow, RenderTexture>)((w, t) => w.MapTexture = Created(64, 64)), seen = true },
                new { name = "a new size", change = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.height = 32; t.Create(); }), seen = true },
                new { name = "a new format", change = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.graphicsFormat = GraphicsFormat.B8G8R8A8_UNorm; t.Create(); }), seen = true },
                new { name = "released, created in the next frame", change = (Action<OrvikMapWindow, RenderTexture>)((w, t) => t.Release()), seen = true },
                new { name = "re-created at the same size and format", change = (Action<OrvikMapWindow, RenderTexture>)((w, t) => { t.Release(); t.Create(); }), seen = false },
            };
            foreach (var c in changes)
            {
                EngineSession.Start();
                var texture = Created(64, 64);
                var camera = new Camera { targetTexture = texture };
                OrvikMapWindow window = Enabled(texture);
                int id = window.WindowId;
                // Steady frames: one sync, for the first frame; none after, however long.
                int syncs = Engine.NativePointerSyncs;
                for (int i = 0; i < 120; i++) Frame(window, camera);
                int steady = Engine.NativePointerSyncs - syncs;
                Check.Equal(1, steady, c.name + ": syncs in 120 frames at 60 a second (one a frame before)");
                RenderTexture changed = texture;
                Engine.Frame(() => { EngineSession.Message(window, "Update")(); c.change(window, changed); }, camera);
                if (!texture.IsCreated()) texture.Create();
                RenderTexture shown = window.MapTexture;
                camera.targetTexture = shown;
                // Frames until the plugin holds the live pointer; read without counting a sync.
                int frames = 0;
                while (frames < 90 && HeldTexture(id) != Engine.NativePointer(shown))
                {
                    Frame(window, camera);
                    frames++;
                }
                if (c.seen)
                {
                    Check.True(frames <= 1, c.name + ": the plugin holds the live pointer after " + frames + " frames, at most 1");
                }
                else
                {
                    // Nothing the main thread can see changed: the game says so with RefreshTexture.
                    Check.Equal(90, frames, c.name + ": not seen by itself (the plugin keeps the old texture)");
                    window.RefreshTexture();
                    Frame(window, camera);
                    Check.Equal(Engine.NativePointer(shown), HeldTexture(id), c.name + ": seen in the frame after RefreshTexture");
                }
                Send(window, "OnDisable");
            }
        });

        Check.Case("a map without sRGB conversion in linear colour space, or multisampled, goes over as an 8-bit copy made before each event", () =>
        {
            // `format` alone cannot tell these apart: ARGB32 is sRGB or not by its readWrite or graphics format.
            var cases = new[]
            {
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGBHalf, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 1, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGBFloat, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 1, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.RGB111110Float, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 1, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB32, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 1, copied = false },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB32, readWrite = RenderTextureReadWrite.Linear, graphics = GraphicsFormat.None, samples = 1, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB32, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.R8G8B8A8_UNorm, samples = 1, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB32, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.R8G8B8A8_SRGB, samples = 1, copied = false },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB2101010, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 1, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB64, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 1, copied = true },
                new { space = ColorSpace.Linear, format = RenderTextureFormat.ARGB32, readWrite = RenderTextureReadWrite.sRGB, graphics = GraphicsFormat.None, samples = 4, copied = true },
                new { space = ColorSpace.Gamma, format = RenderTextureFormat.ARGBHalf, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 1, copied = false },
                new { space = ColorSpace.Gamma, format = RenderTextureFormat.ARGB32, readWrite = RenderTextureReadWrite.Linear, graphics = GraphicsFormat.None, samples = 1, copied = false },
                new { space = ColorSpace.Gamma, format = RenderTextureFormat.ARGB32, readWrite = RenderTextureReadWrite.Default, graphics = GraphicsFormat.None, samples = 8, copied = true },
            };
            foreach (var c in cases)
            {
                EngineSession.Start();
                Engine.ColourSpace = c.space;
                string what = c.space + " " + (c.graphics != GraphicsFormat.None ? c.graphics.ToString() : c.format + " " + c.readWrite) + " x" + c.samples;
                var texture = c.graphics != GraphicsFormat.None ? new RenderTexture(128, 64, 0, c.graphics)
                                                                : new RenderTexture(128, 64, 0, c.format, c.readWrite);
                texture.name = "map";
                texture.antiAliasing = c.samples;
                texture.Create();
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
                Check.True(copy != null && copy != texture && copy.format == RenderTextureFormat.ARGB32 && copy.antiAliasing == 1 &&
                           copy.sRGB == (c.space == ColorSpace.Linear), what + ": into an 8-bit single-sample texture, sRGB in linear colour space");
                Check.True(copy != null && held == copy.GetNativeTexturePtr(), what + ": the plugin shows the copy");
                Check.True(copy != null && copy.width == 128 && copy.height == 64, what + ": of the map's size");
                Check.Equal(1, Engine.Logs.Count, what + ": one log line saying so");
                Check.Equal(3, PluginEvents.IssuedCount - issued, what + ": frames go on");
                Check.True(Engine.Logs.Count == 1 && Engine.Logs[0].Contains(c.samples > 1 ? "multisampled" : "without sRGB"), what + ": the line says why");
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

        Check.Case("with Flip Vertically on or off, the window shows at every point the map point the pointer helpers give", () =>
        {
            // The window shows at (x, y) from its top left the texture at u = u0 + x (u1 - u0), v = v0 +
            // y (v1 - v0), v counted from the first row. A camera's texture under Direct3D holds the map's
            // y at v = y; one filled top row first (what Flip Vertically is for) holds it at v = 1 - y.
            var rects = new[]
            {
                new Rect(0f, 0f, 1f, 1f), new Rect(0.25f, 0.5f, 0.5f, 0.25f), new Rect(0f, 0.6f, 1f, 0.4f), new Rect(0.1f, 0f, 0.3f, 0.2f),
                new Rect(1f, 0f, -1f, 1f), new Rect(0f, 0.9f, 0.5f, -0.6f),
            };
            var points = new[] { new Vector2(0f, 0f), new Vector2(1f, 1f), new Vector2(0.25f, 0.75f), new Vector2(0.9f, 0.1f) };
            foreach (bool flip in new[] { false, true })
            {
                foreach (Rect rect in rects)
                {
                    EngineSession.Start();
                    var window = new OrvikMapWindow { TextureRect = rect, FlipVertically = flip };
                    Vector4 r = OrvikFrameSourceRect(rect, flip);
                    foreach (Vector2 p in points)
                    {
                        float u = r.x + p.x * (r.z - r.x), v = r.y + p.y * (r.w - r.y);
                        var shown = new Vector2(u, flip ? 1f - v : v);
                        Vector2 helper = window.PointerToViewportPoint(p);
                        string what = "flip " + flip + ", rect " + rect.x + "," + rect.y + "," + rect.width + "," + rect.height + ", pointer " + p;
                        Check.True(Near(shown.x, helper.x) && Near(shown.y, helper.y), what + ": shows " + shown + ", the helpers say " + helper);
                    }
                }
            }
        });

        Check.Case("each pipeline's route issues one event a frame, after the map camera or at the frame's end", () =>
        {
            var routes = new[]
            {
                new { name = "built-in, camera rendering into the map", scriptable = false, camera = "target", resumes = true, phase = "camera" },
                new { name = "built-in, the Map Camera field", scriptable = false, camera = "field", resumes = true, phase = "camera" },
                new { name = "scriptable, camera rendering into the map", scriptable = true, camera = "target", resumes = true, phase = "end of context" },
                new { name = "scriptable, the Map Camera field", scriptable = true, camera = "field", resumes = true, phase = "end of context" },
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

        Check.Case("Match Client Size leaves a Render Texture asset of the project at its size, with one warning", () =>
        {
            EngineSession.Start();
            Engine.Platform = RuntimePlatform.WindowsEditor;
            var asset = Created(320, 200);
            Engine.MarkAsProjectAsset(asset);
            var camera = new Camera { targetTexture = asset };
            OrvikMapWindow window = EngineSession.Enabled(asset, w => w.MatchClientSize = true);
            int creations = Engine.Creations(asset);
            foreach (var client in new[] { new Vector2Int(500, 300), new Vector2Int(640, 480) })
            {
                TestHooks.OrvikTest_SetClientSize(window.WindowId, client.x, client.y);
                Frame(window, camera);
                Frame(window, camera);
            }
            Check.True(asset.width == 320 && asset.height == 200 && Engine.Creations(asset) == creations, "the asset keeps its size and is not re-created");
            Check.True(Engine.Warnings.Count == 1 && Engine.Warnings[0].Contains("asset") && Engine.Warnings[0].Contains("map"),
                       "one warning naming the texture: " + string.Join(" | ", Engine.Warnings));
            Check.Equal(asset.GetNativeTexturePtr(), HeldTexture(window.WindowId), "the asset is shown as it is");
            Send(window, "OnDisable");
        });
    }
}
