// The map's cameras as the engine renders them: the frame goes out once, after the last camera that
// draws the map (several cameras, image effects, a URP stack), and the map cameras render only on the
// frames the window will show.
using System;
using System.Collections.Generic;
using Orvik;
using StandIn;
using UnityEngine;

// An image effect as a game writes one: the camera's picture reaches its target only through it.
public sealed class PassThroughEffect : MonoBehaviour
{
    void OnRenderImage(RenderTexture source, RenderTexture destination) { Graphics.Blit(source, destination); }
}

static partial class ComponentTest
{
    static Camera NamedCamera(string name, RenderTexture target, float depth, CameraClearFlags clear = CameraClearFlags.Skybox)
    {
        return new Camera { name = name, targetTexture = target, depth = depth, clearFlags = clear };
    }

    static void CameraCases()
    {
        Check.Case("the frame goes out once, after every camera that draws the map, with the whole picture from the first frame", () =>
        {
            var setups = new[]
            {
                new { name = "built-in, one camera", scriptable = false, icons = false, stacked = false, effect = false, field = "", expect = "map" },
                new { name = "built-in, a second camera draws icons over the map", scriptable = false, icons = true, stacked = false, effect = false, field = "", expect = "map icons" },
                new { name = "built-in, the icons camera in the Map Camera field", scriptable = false, icons = true, stacked = false, effect = false, field = "icons", expect = "map icons" },
                new { name = "built-in, an image effect writes the picture", scriptable = false, icons = false, stacked = false, effect = true, field = "", expect = "map" },
                new { name = "scriptable, one camera", scriptable = true, icons = false, stacked = false, effect = false, field = "", expect = "map" },
                new { name = "scriptable, two cameras onto the map", scriptable = true, icons = true, stacked = false, effect = false, field = "", expect = "map icons" },
                new { name = "URP stack, icons as an overlay camera", scriptable = true, icons = true, stacked = true, effect = false, field = "", expect = "map icons" },
                new { name = "URP stack, the overlay in the Map Camera field", scriptable = true, icons = true, stacked = true, effect = false, field = "icons", expect = "map icons" },
            };
            foreach (var s in setups)
            {
                EngineSession.Start();
                Engine.ScriptablePipeline = s.scriptable;
                Engine.TrackContents = true;
                var texture = Created(64, 64);
                Camera map;
                if (s.effect)
                {
                    var holder = new GameObject("map");
                    map = holder.AddComponent<Camera>();
                    map.name = "map";
                    map.targetTexture = texture;
                    holder.AddComponent<PassThroughEffect>();
                }
                else
                {
                    map = NamedCamera("map", texture, 0f);
                }
                // An overlay camera of a stack renders into its base camera's picture, not a target of its own.
                Camera icons = s.icons ? NamedCamera("icons", s.stacked ? null : texture, 1f, CameraClearFlags.Depth) : null;
                if (s.stacked) Engine.Stack(map, icons);
                OrvikMapWindow window = EngineSession.Enabled(texture, w => w.MapCamera = s.field == "icons" ? icons : null);
                var shown = new List<string>();
                var frames = new List<int>();
                PluginEvents.OnIssue = id =>
                {
                    frames.Add(Time.frameCount);
                    shown.Add(Engine.Contents(texture));
                };
                int first = Time.frameCount + 1;
                // The scene lists the icons camera first in some frames and last in others: the engine
                // orders the cameras by depth.
                for (int i = 0; i < 4; i++)
                {
                    if (i % 2 == 0) Engine.Frame(EngineSession.Message(window, "Update"), icons, map);
                    else Engine.Frame(EngineSession.Message(window, "Update"), map, icons);
                }
                PluginEvents.OnIssue = null;
                Check.Equal(first + " " + (first + 1) + " " + (first + 2) + " " + (first + 3), string.Join(" ", frames), s.name + ": one event in each frame");
                for (int i = 0; i < shown.Count; i++)
                {
                    string expected = string.Join(" ", Array.ConvertAll(s.expect.Split(' '), camera => frames[i] + ":" + camera));
                    Check.Equal(expected, shown[i], s.name + ": what the map texture held at frame " + frames[i] + "'s event");
                }
                Send(window, "OnDisable");
                Check.True(EngineSession.NoHooksLeft(), s.name + ": no hook or command buffer left");
            }
        });

        Check.Case("Render Map Only When Shown renders the map's cameras only on the frames the window will show", () =>
        {
            var setups = new[]
            {
                new { name = "built-in, option on", scriptable = false, option = true, map = true, field = "" },
                new { name = "scriptable, option on", scriptable = true, option = true, map = true, field = "" },
                new { name = "built-in, option off", scriptable = false, option = false, map = true, field = "" },
                new { name = "built-in, the Map Camera field on a camera that draws to the screen", scriptable = false, option = true, map = true, field = "screen" },
                new { name = "built-in, no camera draws the map", scriptable = false, option = true, map = false, field = "" },
            };
            foreach (var s in setups)
            {
                EngineSession.Start();
                Engine.ScriptablePipeline = s.scriptable;
                var texture = Created(64, 64);
                Camera map = s.map ? NamedCamera("map", texture, 0f) : null;
                Camera icons = s.map ? NamedCamera("icons", texture, 1f, CameraClearFlags.Nothing) : null;
                Camera screen = NamedCamera("screen", null, 2f);
                // A map camera the game turned off itself stays off.
                Camera spare = NamedCamera("spare", texture, 3f);
                spare.enabled = false;
                OrvikMapWindow window = EngineSession.Enabled(texture, w =>
                {
                    w.RenderMapOnlyWhenShown = s.option;
                    w.MapCamera = s.field == "screen" ? screen : null;
                });
                int id = window.WindowId;
                var events = new List<int>();
                PluginEvents.OnIssue = e => events.Add(Time.frameCount);
                // A game at 144 frames a second on a 60 Hz display: the plugin calls 60 of its frames due.
                // The stand-in's plugin calls a frame due while the window has a size, so that is how
                // the checks choose.
                var due = new List<int>();
                for (int i = 1; i <= 144; i++)
                {
                    bool isDue = i * 60 / 144 != (i - 1) * 60 / 144;
                    TestHooks.OrvikTest_SetClientSize(id, isDue ? 320 : 0, isDue ? 200 : 0);
                    Engine.Frame(EngineSession.Message(window, "Update"), map, icons, screen, spare);
                    if (isDue) due.Add(Time.frameCount);
                }
                PluginEvents.OnIssue = null;
                Check.Equal(60, due.Count, s.name + ": 60 frames due");
                int expected = s.option ? 60 : 144;
                if (s.map)
                {
                    Check.Equal(expected, Engine.Renders(map), s.name + ": map camera renders");
                    Check.Equal(expected, Engine.Renders(icons), s.name + ": icons camera renders");
                }
                Check.Equal(144, Engine.Renders(screen), s.name + ": a camera that draws to the screen renders every frame");
                Check.Equal(0, Engine.Renders(spare), s.name + ": the camera the game turned off does not render");
                if (s.option && s.map && s.field == "")
                    Check.Equal(string.Join(" ", due), string.Join(" ", events), s.name + ": an event on each due frame and on no other");
                Send(window, "OnDisable");
                Check.True(!s.map || (map.enabled && icons.enabled), s.name + ": the map's cameras are on again when the component is disabled");
                Check.True(!spare.enabled && screen.enabled, s.name + ": the other cameras as the game left them");
            }
        });
    }
}
