// What games do with their cameras around the component: render one by script, render several views
// a frame, run a pipeline without a context end, keep HDRP's per-camera history, share one map texture
// between two windows, turn a map camera back on; and a multisampled map bound as such.
using System;
using System.Collections.Generic;
using System.Reflection;
using Orvik;
using StandIn;
using UnityEngine;
using UnityEngine.Rendering;
using UnityEngine.Rendering.HighDefinition;

static partial class ComponentTest
{
    // A play session whose windows answer as the stand-in's plugin does unless a check sets a schedule
    // (a freed record's schedule would otherwise pass to a new one at its address).
    static void StartSession()
    {
        EngineSession.Start();
        TestHooks.OrvikTest_SetDueSchedule(-1, 0, 0);
    }

    // A game at 144 frames a second that asks every frame beside a 60 Hz window: 60 true answers.
    static void DueAt60Of144(OrvikMapWindow window) { TestHooks.OrvikTest_SetDueSchedule(window.WindowId, 60, 144); }

    // Plugin events by window id, with the frame each went out in.
    sealed class EventsByWindow
    {
        public readonly Dictionary<int, List<int>> frames = new Dictionary<int, List<int>>();
        public readonly List<string> phases = new List<string>();
        public EventsByWindow()
        {
            PluginEvents.OnIssue = id =>
            {
                if (!frames.ContainsKey(id)) frames[id] = new List<int>();
                frames[id].Add(Time.frameCount);
                phases.Add(Engine.Phase);
            };
        }
        public List<int> Of(int id) { return frames.ContainsKey(id) ? frames[id] : new List<int>(); }
    }

    // Frames in which the camera rendered, recorded by the test's own pre-cull and end-of-camera hooks.
    sealed class RenderedFrames : IDisposable
    {
        public readonly List<int> frames = new List<int>();
        readonly Camera.CameraCallback preCull;
        readonly Action<ScriptableRenderContext, Camera> endCamera;
        public RenderedFrames(Camera camera)
        {
            preCull = c => { if (c == camera && GraphicsSettings.currentRenderPipeline == null) frames.Add(Time.frameCount); };
            endCamera = (context, c) => { if (c == camera) frames.Add(Time.frameCount); };
            Camera.onPreCull += preCull;
            RenderPipelineManager.endCameraRendering += endCamera;
        }
        public void Dispose()
        {
            Camera.onPreCull -= preCull;
            RenderPipelineManager.endCameraRendering -= endCamera;
        }
    }

    static int PausedCount(OrvikMapWindow window)
    {
        object cameras = typeof(OrvikMapWindow).GetField("mapCameras", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(window);
        if (cameras == null) return 0;
        var paused = (System.Collections.ICollection)cameras.GetType().GetField("paused", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(cameras);
        return paused.Count;
    }

    static void GameCameraCases()
    {
        Check.Case("the map goes out on each frame shown whatever renders before the component's Update (a script's camera, the editor's views)", () =>
        {
            var setups = new[]
            {
                new { name = "built-in, a portrait camera rendered by script before Update", scriptable = false, portrait = true, sceneView = false, preview = false },
                new { name = "built-in, the Scene view's context first", scriptable = false, portrait = false, sceneView = true, preview = false },
                new { name = "built-in, Scene view and a preview", scriptable = false, portrait = true, sceneView = true, preview = true },
                new { name = "scriptable, a portrait camera rendered by script before Update", scriptable = true, portrait = true, sceneView = false, preview = false },
                new { name = "scriptable, Scene view, Game view and a preview, three contexts", scriptable = true, portrait = false, sceneView = true, preview = true },
            };
            foreach (var s in setups)
            {
                StartSession();
                Engine.ScriptablePipeline = s.scriptable;
                Engine.SceneView = s.sceneView;
                Engine.Preview = s.preview;
                var texture = Created(64, 64);
                Camera map = NamedCamera("map", texture, 0f);
                Camera screen = NamedCamera("screen", null, 1f);
                Camera portrait = NamedCamera("portrait", Created(16, 16), 2f);
                portrait.enabled = false;
                OrvikMapWindow window = EngineSession.Enabled(texture);
                DueAt60Of144(window);
                var events = new EventsByWindow();
                Action update = EngineSession.Message(window, "Update");
                using (var rendered = new RenderedFrames(map))
                {
                    for (int i = 0; i < 144; i++)
                        Engine.Frame(() => { if (s.portrait) portrait.Render(); update(); }, map, screen, portrait);
                    PluginEvents.OnIssue = null;
                    Check.Equal(60, Engine.Renders(map), s.name + ": the map renders on the 60 frames shown");
                    Check.Equal(string.Join(" ", rendered.frames), string.Join(" ", events.Of(window.WindowId)), s.name + ": an event in each frame the map rendered, and in no other");
                }
                Check.True(!s.sceneView || Engine.SceneViewRenders == 144, s.name + ": the Scene view rendered every frame");
                Send(window, "OnDisable");
                Check.True(map.enabled && !portrait.enabled, s.name + ": the cameras as the game left them");
                Check.True(EngineSession.NoHooksLeft(), s.name + ": no hook or command buffer left");
            }
        });

        Check.Case("a map camera the game renders itself sends the frame after it, once per frame, and is never turned on", () =>
        {
            var setups = new[]
            {
                new { name = "built-in, rendered before Update, Map Camera set", scriptable = false, beforeUpdate = true, field = true },
                new { name = "built-in, rendered after Update, Map Camera set", scriptable = false, beforeUpdate = false, field = true },
                new { name = "built-in, rendered before Update, Map Camera empty", scriptable = false, beforeUpdate = true, field = false },
                new { name = "built-in, rendered after Update, Map Camera empty", scriptable = false, beforeUpdate = false, field = false },
                new { name = "scriptable, rendered after Update, Map Camera set", scriptable = true, beforeUpdate = false, field = true },
                new { name = "scriptable, rendered before Update, Map Camera empty", scriptable = true, beforeUpdate = true, field = false },
            };
            foreach (var s in setups)
            {
                StartSession();
                Engine.ScriptablePipeline = s.scriptable;
                Engine.TrackContents = true;
                var texture = Created(64, 64);
                Camera map = NamedCamera("map", texture, 0f);
                map.enabled = false;
                OrvikMapWindow window = EngineSession.Enabled(texture, w => w.MapCamera = s.field ? map : null);
                var shown = new List<string>();
                var frames = new List<int>();
                PluginEvents.OnIssue = id =>
                {
                    frames.Add(Time.frameCount);
                    shown.Add(Engine.Contents(texture));
                };
                Action update = EngineSession.Message(window, "Update");
                int first = Time.frameCount + 1;
                for (int i = 0; i < 30; i++)
                    Engine.Frame(() =>
                    {
                        if (s.beforeUpdate) map.Render();
                        update();
                        if (!s.beforeUpdate) map.Render();
                    }, map);
                PluginEvents.OnIssue = null;
                Check.Equal(30, frames.Count, s.name + ": an event in each of 30 frames");
                bool inOrder = frames.Count == 30;
                for (int i = 0; inOrder && i < 30; i++) inOrder = frames[i] == first + i && shown[i] == (first + i) + ":map";
                Check.True(inOrder, s.name + ": each event after that frame's map render: " + string.Join(",", shown));
                Check.Equal(30, Engine.Renders(map), s.name + ": the game's renders only");
                Check.True(!map.enabled, s.name + ": the camera the game keeps off stays off");
                Send(window, "OnDisable");
                Check.True(!map.enabled, s.name + ": also after the component is disabled");
            }
        });

        Check.Case("under HDRP the cameras the component pauses keep their history, and get their setting back", () =>
        {
            foreach (bool gameKeepsHistory in new[] { false, true })
            {
                string name = gameKeepsHistory ? "history kept by the game" : "history not kept by the game";
                StartSession();
                Engine.Pipeline = new HDRenderPipelineAsset();
                var texture = Created(64, 64);
                var holder = new GameObject("map");
                Camera map = holder.AddComponent<Camera>();
                map.name = "map";
                map.targetTexture = texture;
                HDAdditionalCameraData data = holder.AddComponent<HDAdditionalCameraData>();
                data.hasPersistentHistory = gameKeepsHistory;
                Camera screen = NamedCamera("screen", null, 1f);
                OrvikMapWindow window = EngineSession.Enabled(texture);
                DueAt60Of144(window);
                bool keptWhilePaused = true;
                Action update = EngineSession.Message(window, "Update");
                for (int i = 0; i < 144; i++)
                    Engine.Frame(() => { update(); if (!map.enabled) keptWhilePaused &= data.hasPersistentHistory; }, map, screen);
                Check.Equal(60, Engine.Renders(map), name + ": the map renders on the 60 frames shown");
                Check.Equal(1, HDRenderPipelineAsset.HistoryCreations(map), name + ": the map camera's history made once");
                Check.True(keptWhilePaused, name + ": persistent while paused");
                Check.Equal(1, HDRenderPipelineAsset.HistoryCreations(screen), name + ": the screen's history made once");
                Send(window, "OnDisable");
                Check.Equal(gameKeepsHistory, data.hasPersistentHistory, name + ": the game's setting back once the component lets the camera go");
                Check.True(map.enabled, name + ": the camera on again");
            }
        });

        Check.Case("a scriptable pipeline that raises no context end still sends each frame the map camera rendered in", () =>
        {
            var setups = new[]
            {
                new { name = "every frame due", schedule = false, endOfFrame = true },
                new { name = "60 of 144 due", schedule = true, endOfFrame = true },
                new { name = "every frame due, the end of the frame not resumed (Scene view focused)", schedule = false, endOfFrame = false },
            };
            foreach (var s in setups)
            {
                StartSession();
                Engine.ScriptablePipeline = true;
                Engine.RaisesContextEnd = false;
                Engine.EndOfFrameResumes = s.endOfFrame;
                var texture = Created(64, 64);
                Camera map = NamedCamera("map", texture, 0f);
                OrvikMapWindow window = EngineSession.Enabled(texture);
                if (s.schedule) DueAt60Of144(window);
                var events = new EventsByWindow();
                int frames = s.schedule ? 144 : 30;
                using (var rendered = new RenderedFrames(map))
                {
                    for (int i = 0; i < frames; i++) Frame(window, map);
                    PluginEvents.OnIssue = null;
                    // Without the end of the frame, the next frame's Update sends the one before: the last waits.
                    var expected = new List<int>();
                    foreach (int f in rendered.frames) if (s.endOfFrame || f < Time.frameCount) expected.Add(s.endOfFrame ? f : f + 1);
                    Check.Equal(string.Join(" ", expected), string.Join(" ", events.Of(window.WindowId)), s.name + ": one event for each frame the map rendered in");
                    Check.True(events.phases.TrueForAll(p => p == (s.endOfFrame ? "end of frame" : "update")), s.name + ": after the frame's cameras");
                }
                Send(window, "OnDisable");
            }
        });

        Check.Case("two windows on one map texture: the map renders for whichever is due, also while the other is minimised", () =>
        {
            foreach (bool minimisedFirst in new[] { true, false })
            {
                string name = minimisedFirst ? "the minimised window's component first" : "the shown window's component first";
                StartSession();
                var texture = Created(64, 64);
                Camera map = NamedCamera("map", texture, 0f);
                OrvikMapWindow minimised = EngineSession.Enabled(texture);
                OrvikMapWindow shown = EngineSession.Enabled(texture);
                TestHooks.OrvikTest_SetClientSize(minimised.WindowId, 0, 0);
                DueAt60Of144(shown);
                var events = new EventsByWindow();
                Action first = EngineSession.Message(minimisedFirst ? minimised : shown, "Update");
                Action second = EngineSession.Message(minimisedFirst ? shown : minimised, "Update");
                using (var rendered = new RenderedFrames(map))
                {
                    for (int i = 0; i < 144; i++) Engine.Frame(() => { first(); second(); }, map);
                    PluginEvents.OnIssue = null;
                    Check.Equal(60, Engine.Renders(map), name + ": the map renders on the 60 frames the shown window is due");
                    Check.Equal(string.Join(" ", rendered.frames), string.Join(" ", events.Of(shown.WindowId)), name + ": the shown window gets each of them");
                }
                Send(minimised, "OnDisable");
                Check.True(map.enabled, name + ": one window gone, the camera is not left off");
                Send(shown, "OnDisable");
                Check.True(map.enabled, name + ": the camera on again");
            }
        });

        Check.Case("a map camera the game turns on again is left on from then on, and the component's list stays bounded", () =>
        {
            foreach (bool beforeUpdate in new[] { true, false })
            {
                string name = beforeUpdate ? "turned on before the component's Update" : "turned on after it";
                StartSession();
                var texture = Created(64, 64);
                Camera map = NamedCamera("map", texture, 0f);
                OrvikMapWindow window = EngineSession.Enabled(texture);
                TestHooks.OrvikTest_SetClientSize(window.WindowId, 0, 0);
                Action update = EngineSession.Message(window, "Update");
                int most = 0;
                for (int i = 0; i < 1000; i++)
                {
                    Engine.Frame(() =>
                    {
                        if (beforeUpdate) map.enabled = true;
                        update();
                        if (!beforeUpdate) map.enabled = true;
                    }, map);
                    most = Math.Max(most, PausedCount(window));
                }
                Check.True(most <= 1, name + ": at most one paused camera listed, " + most + " after 1000 frames");
                // Turned on before the Update, it sits out the first frame only: the game keeps it from then on.
                Check.True(Engine.Renders(map) >= 999, name + ": the game's camera renders (" + Engine.Renders(map) + " of 1000)");
                Send(window, "OnDisable");
                Check.True(map.enabled, name + ": on once the component is disabled");
            }
        });

        Check.Case("a multisampled map bound as multisampled is resolved before it is shown", () =>
        {
            foreach (ColorSpace space in new[] { ColorSpace.Gamma, ColorSpace.Linear })
            {
                StartSession();
                Engine.ColourSpace = space;
                Engine.TrackContents = true;
                var texture = new RenderTexture(64, 64, 0, RenderTextureFormat.ARGBHalf, RenderTextureReadWrite.Default) { name = "map", antiAliasing = 4, bindTextureMS = true };
                texture.Create();
                Camera map = NamedCamera("map", texture, 0f);
                OrvikMapWindow window = EngineSession.Enabled(texture);
                var shown = new List<string>();
                PluginEvents.OnIssue = id =>
                {
                    IntPtr native;
                    float u0, v0, u1, v1;
                    TestHooks.OrvikTest_GetFrameTexture(id, out native, out u0, out v0, out u1, out v1);
                    RenderTexture held = PluginEvents.LastBlitDest != null && Engine.NativePointer(PluginEvents.LastBlitDest) == native ? PluginEvents.LastBlitDest : null;
                    shown.Add(held != null ? Engine.Contents(held) : "not the last copy");
                };
                for (int i = 0; i < 3; i++) Frame(window, map);
                PluginEvents.OnIssue = null;
                int first = Time.frameCount - 2;
                Check.Equal(first + ":map " + (first + 1) + ":map " + (first + 2) + ":map", string.Join(" ", shown), space + ": the window is shown each frame's resolved picture");
                Send(window, "OnDisable");
            }
        });

        Check.Case("the records the window queued as it closed reach the game before WindowClosed", () =>
        {
            StartSession();
            var texture = Created(64, 64);
            OrvikMapWindow window = EngineSession.Enabled(texture);
            int id = window.WindowId;
            var seen = new List<string>();
            window.MouseButtonUp += (button, position) => seen.Add("up " + button);
            window.WindowClosed += () => seen.Add("closed");
            // The release of a press the game held, queued while the window closes.
            Check.True(TestHooks.OrvikTest_CloseByUser(id) == 1, "the player closes the window");
            Check.True(TestHooks.WaitUntil(() => !OrvikNative.ORVIK_IsWindowOpen(id), 5000), "the window reads as closed");
            TestHooks.OrvikTest_PushEvent(id, (int)InputEventKind.LeftUp, 0.5f, 0.5f, 0f);
            Frame(window);
            Check.Equal("up 0 closed", string.Join(" ", seen), "the release, then the close");
            Check.Equal(0, window.WindowId, "the window is gone");
        });
    }
}
