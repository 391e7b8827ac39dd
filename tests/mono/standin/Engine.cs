// The test driver of the engine stand-in: sets what the engine would report (platform, graphics API,
// colour space, pipeline) and runs frames in the engine's order. Only tests use it, never the package.
using System;
using System.Collections.Generic;
using UnityEngine;
using UnityEngine.Rendering;

namespace StandIn
{
    public static class Engine
    {
        sealed class ScriptablePipelineAsset : RenderPipelineAsset { }

        static readonly List<CommandBuffer> contextQueue = new List<CommandBuffer>();
        static readonly List<Camera> contextCameras = new List<Camera>();

        // The engine of a Windows player under Direct3D 11 in gamma colour space on the built-in pipeline.
        public static void Reset()
        {
            Application.platform = RuntimePlatform.WindowsPlayer;
            Application.isPlaying = true;
            SystemInfo.graphicsDeviceType = GraphicsDeviceType.Direct3D11;
            SystemInfo.graphicsUVStartsAtTop = true;
            QualitySettings.activeColorSpace = ColorSpace.Gamma;
            GraphicsSettings.currentRenderPipeline = null;
            EndOfFrameResumes = true;
            UnityEngine.Debug.logs.Clear();
            UnityEngine.Debug.warnings.Clear();
            UnityEngine.Debug.exceptions.Clear();
            PluginEvents.OnIssue = null;
        }

        public static RuntimePlatform Platform { set { Application.platform = value; } }
        public static bool IsPlaying { set { Application.isPlaying = value; } }
        public static GraphicsDeviceType Device { set { SystemInfo.graphicsDeviceType = value; } }
        public static bool UVStartsAtTop { set { SystemInfo.graphicsUVStartsAtTop = value; } }
        public static ColorSpace ColourSpace { set { QualitySettings.activeColorSpace = value; } }
        public static bool ScriptablePipeline
        {
            set { GraphicsSettings.currentRenderPipeline = value ? new ScriptablePipelineAsset() : null; }
        }
        // False plays the editor with its Scene view focused, where WaitForEndOfFrame does not resume.
        public static bool EndOfFrameResumes { get; set; }

        public static void Frame(Action update) { Frame(update, null); }

        // Where the frame is: "update", "camera" (its post-render or end-of-camera callback), "end of
        // context" or "end of frame"; a plugin event records the phase it was issued in.
        public static string Phase { get; private set; }

        // One frame: scripts' Update, then the camera renders (the built-in pipeline's post-render
        // callback, or the scriptable pipeline's end-of-camera and end-of-context callbacks), then the
        // end of the frame. Commands queued on the context run only when a script submits them.
        public static void Frame(Action update, Camera camera)
        {
            Time.frameCount++;
            Phase = "update";
            if (update != null) update();
            bool scriptable = GraphicsSettings.currentRenderPipeline != null;
            Phase = "camera";
            if (camera != null && !scriptable && Camera.onPostRender != null) Camera.onPostRender(camera);
            if (scriptable)
            {
                var context = new ScriptableRenderContext(contextQueue);
                contextCameras.Clear();
                if (camera != null)
                {
                    contextCameras.Add(camera);
                    RenderPipelineManager.RaiseEndCamera(context, camera);
                }
                Phase = "end of context";
                RenderPipelineManager.RaiseEndContext(context, contextCameras);
                contextQueue.Clear();
            }
            Phase = "end of frame";
            if (EndOfFrameResumes) MonoBehaviour.ResumeAtEndOfFrame();
            Phase = null;
        }

        public static void Quit() { Application.RaiseQuitting(); }

        public static IList<string> Logs { get { return UnityEngine.Debug.logs; } }
        public static IList<string> Warnings { get { return UnityEngine.Debug.warnings; } }
        public static IList<Exception> Exceptions { get { return UnityEngine.Debug.exceptions; } }

        // Static hooks that could still hold a component: each must be back to 0 once none is enabled.
        public static int PostRenderSubscribers { get { return Camera.onPostRender == null ? 0 : Camera.onPostRender.GetInvocationList().Length; } }
        public static int PipelineSubscribers { get { return RenderPipelineManager.Subscribers; } }
        public static int QuittingSubscribers { get { return Application.QuittingSubscribers; } }
        public static int RunningCoroutines { get { return MonoBehaviour.running.Count; } }
        public static int Creations(RenderTexture texture) { return texture.creations; }
    }
}
