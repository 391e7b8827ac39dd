// The test driver of the engine stand-in: sets what the engine would report (platform, graphics API,
// colour space, pipeline) and runs frames in the engine's order. Only tests use it, never the package.
using System;
using System.Collections.Generic;
using System.Reflection;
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
            RaisesContextEnd = true;
            SceneView = false;
            Preview = false;
            sceneCamera.renders = previewCamera.renders = 0;
            contextOpen = false;
            FrameSeconds = 1f / 60f;
            TrackContents = false;
            SystemInfo.processorType = "Intel(R) Core(TM) i7-12700 CPU";
            UnityEditor.EditorUtility.persistent.Clear();
            Camera.scene.Clear();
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
        // A scriptable pipeline of its own kind (the HDRP stand-in's asset), which hears each context's end.
        public static RenderPipelineAsset Pipeline { set { GraphicsSettings.currentRenderPipeline = value; } }
        // False plays the editor with its Scene view focused, where WaitForEndOfFrame does not resume.
        public static bool EndOfFrameResumes { get; set; }
        // False plays a custom scriptable pipeline that raises only the camera callbacks: it calls neither
        // RenderPipeline.EndContextRendering nor EndFrameRendering, so endContextRendering never comes.
        public static bool RaisesContextEnd { get; set; }
        // The editor's other views, each a context of its own in every frame: the Scene view's camera
        // (rendered before the game's cameras) and a preview's (an inspector's, after them). Neither
        // targets the map texture; on the built-in pipeline they raise Camera.onPreCull like any camera.
        public static bool SceneView { get; set; }
        public static bool Preview { get; set; }
        static readonly Camera sceneCamera = new Camera { name = "SceneCamera", cameraType = CameraType.SceneView, enabled = false };
        static readonly Camera previewCamera = new Camera { name = "Preview Camera", cameraType = CameraType.Preview, enabled = false };

        // Where the frame is: "update", "camera" (a camera renders: its callbacks, its command buffers,
        // its image effects; on a scriptable pipeline its end-of-camera callback), "end of context" or
        // "end of frame"; a plugin event records the phase it was issued in.
        public static string Phase { get; private set; }

        // The time one frame takes, by which Time.realtimeSinceStartup advances in each.
        public static float FrameSeconds { get; set; }

        // Drawing writes "frame:camera" words into the target's contents (off by default: the words are
        // strings, and some checks count every byte a frame allocates).
        public static bool TrackContents { get; set; }
        public static string Contents(RenderTexture texture) { return texture.content; }

        public static int Renders(Camera camera) { return camera.renders; }
        public static int SceneViewRenders { get { return sceneCamera.renders; } }
        public static int NativePointerSyncs { get { return RenderTexture.syncs; } }
        // The texture's native pointer as the render thread knows it, without a sync (zero while not created).
        public static IntPtr NativePointer(RenderTexture texture) { return texture.IsCreated() ? texture.native : IntPtr.Zero; }
        public static string Processor { set { SystemInfo.processorType = value; } }
        public static void MarkAsProjectAsset(UnityEngine.Object asset) { UnityEditor.EditorUtility.persistent.Add(asset); }

        // A URP camera stack: the base camera's overlays, in order. Overlay cameras are rendered only
        // as part of their base camera's stack.
        public static void Stack(Camera baseCamera, params Camera[] overlays)
        {
            foreach (Camera overlay in overlays)
            {
                overlay.isOverlay = true;
                baseCamera.overlays.Add(overlay);
            }
        }

        // The scene holds the cameras given to a frame; each one enabled at render time renders, in the
        // order of its depth.
        public static void Frame(Action update) { Frame(update, null, null); }
        public static void Frame(Action update, Camera camera) { Frame(update, camera, null); }
        public static void Frame(Action update, Camera first, Camera second)
        {
            Camera.scene.Clear();
            if (first != null) Camera.scene.Add(first);
            if (second != null) Camera.scene.Add(second);
            RunFrame(update);
        }
        public static void Frame(Action update, params Camera[] scene)
        {
            Camera.scene.Clear();
            foreach (Camera camera in scene) if (camera != null) Camera.scene.Add(camera);
            RunFrame(update);
        }

        static readonly List<Camera> order = new List<Camera>();

        // One frame: scripts' Update, then the cameras render (the built-in pipeline camera by camera;
        // a scriptable one with its end-of-camera callbacks, stacks and end of context), then the end of
        // the frame. Commands queued on the context run only when a script submits them.
        static void RunFrame(Action update)
        {
            Time.frameCount++;
            Time.realtimeSinceStartup += FrameSeconds;
            Phase = "update";
            if (update != null) update();
            Phase = "camera";
            order.Clear();
            // By depth, cameras of equal depth in scene order: an insertion sort allocates nothing.
            foreach (Camera camera in Camera.scene)
            {
                if (!camera.isActiveAndEnabled) continue;
                int at = order.Count;
                while (at > 0 && order[at - 1].depth > camera.depth) at--;
                order.Insert(at, camera);
            }
            if (SceneView) RenderView(sceneCamera);
            if (GraphicsSettings.currentRenderPipeline == null)
                foreach (Camera camera in order) RenderBuiltIn(camera);
            else
                RenderScriptable(order);
            if (Preview) RenderView(previewCamera);
            Phase = "end of frame";
            if (EndOfFrameResumes) MonoBehaviour.ResumeAtEndOfFrame();
            Phase = null;
        }

        static readonly List<Camera> single = new List<Camera>();

        // One camera in a context of its own: an editor view, or a script's Camera.Render, which renders
        // the camera whether it is enabled or not and refuses a camera that is rendering now.
        internal static void RenderView(Camera camera)
        {
            if (camera.rendering) throw new InvalidOperationException("Camera.Render on a camera that is rendering");
            string phase = Phase;
            Phase = "camera";
            if (GraphicsSettings.currentRenderPipeline == null)
            {
                RenderBuiltIn(camera);
            }
            else
            {
                single.Clear();
                single.Add(camera);
                RenderScriptable(single);
            }
            Phase = phase;
        }

        // A built-in camera: pre-cull and pre-render callbacks, the scene, the post-render callback, then
        // the image effects (OnRenderImage of its scripts), which alone write the picture into the target
        // when there are any, and the command buffers at their events.
        static void RenderBuiltIn(Camera camera)
        {
            camera.rendering = true;
            if (Camera.onPreCull != null) Camera.onPreCull(camera);
            if (Camera.onPreRender != null) Camera.onPreRender(camera);
            camera.renders++;
            List<ImageEffect> effects = ImageEffectsOf(camera);
            RenderTexture target = camera.targetTexture;
            RenderTexture surface = effects.Count > 0 ? new RenderTexture(64, 64, 0) { content = target != null ? target.content : "" } : target;
            Draw(camera, surface);
            RunBuffers(camera, CameraEvent.AfterForwardAlpha);
            if (Camera.onPostRender != null) Camera.onPostRender(camera);
            RunBuffers(camera, CameraEvent.BeforeImageEffects);
            for (int i = 0; i < effects.Count; i++)
            {
                RenderTexture destination = i == effects.Count - 1 && target != null ? target : new RenderTexture(64, 64, 0);
                effects[i].Run(surface, destination);
                surface = destination;
            }
            RunBuffers(camera, CameraEvent.AfterImageEffects);
            RunBuffers(camera, CameraEvent.AfterEverything);
            camera.rendering = false;
        }

        // A scriptable pipeline as URP renders one context: each base camera, and a stacked one into a
        // picture of its own; its end-of-camera callback comes before its overlays render, and the
        // stack's picture reaches the target only with the last overlay camera. Camera command buffers
        // do not run. The context ends with endContextRendering, unless the pipeline raises none.
        static void RenderScriptable(List<Camera> cameras)
        {
            // A scriptable pipeline renders no camera from inside another one's rendering.
            if (contextOpen) throw new InvalidOperationException("recursive rendering in a scriptable pipeline");
            contextOpen = true;
            var context = new ScriptableRenderContext(contextQueue);
            contextCameras.Clear();
            foreach (Camera camera in cameras)
            {
                if (camera.isOverlay) continue;
                camera.rendering = true;
                contextCameras.Add(camera);
                int overlays = 0;
                foreach (Camera overlay in camera.overlays) if (overlay.isActiveAndEnabled) overlays++;
                RenderTexture target = camera.targetTexture;
                RenderTexture surface = overlays > 0 ? new RenderTexture(64, 64, 0) : target;
                camera.renders++;
                GraphicsSettings.currentRenderPipeline.CameraRendered(camera);
                Draw(camera, surface);
                RenderPipelineManager.RaiseEndCamera(context, camera);
                foreach (Camera overlay in camera.overlays)
                {
                    if (!overlay.isActiveAndEnabled) continue;
                    contextCameras.Add(overlay);
                    overlay.renders++;
                    GraphicsSettings.currentRenderPipeline.CameraRendered(overlay);
                    Draw(overlay, surface);
                    if (--overlays == 0 && target != null) target.content = surface.content;
                    RenderPipelineManager.RaiseEndCamera(context, overlay);
                }
                camera.rendering = false;
            }
            string phase = Phase;
            Phase = "end of context";
            if (RaisesContextEnd) RenderPipelineManager.RaiseEndContext(context, contextCameras);
            GraphicsSettings.currentRenderPipeline.ContextRendered(context);
            Phase = phase;
            contextQueue.Clear();
            contextOpen = false;
        }

        static bool contextOpen;

        // A camera that clears starts the picture afresh; one that does not draws over what is there.
        static void Draw(Camera camera, RenderTexture surface)
        {
            if (!TrackContents || surface == null) return;
            string word = Time.frameCount + ":" + camera.name;
            bool clears = camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.SolidColor;
            surface.content = clears || surface.content == "uninitialised" ? word : surface.content + " " + word;
        }

        static void RunBuffers(Camera camera, CameraEvent evt)
        {
            for (int i = 0; i < camera.buffers.Count; i++)
                if (camera.buffers[i].Key == evt) camera.buffers[i].Value.Execute();
        }

        static readonly List<ImageEffect> noEffects = new List<ImageEffect>();

        // The enabled scripts beside the camera with an OnRenderImage(source, destination), in order.
        static List<ImageEffect> ImageEffectsOf(Camera camera)
        {
            if (camera.gameObject == null) return noEffects;
            var effects = new List<ImageEffect>();
            foreach (Component component in camera.gameObject.components)
            {
                var behaviour = component as MonoBehaviour;
                if (behaviour == null || !behaviour.enabled) continue;
                MethodInfo method = component.GetType().GetMethod("OnRenderImage", BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic,
                                                                  null, new[] { typeof(RenderTexture), typeof(RenderTexture) }, null);
                if (method != null) effects.Add(new ImageEffect { script = behaviour, method = method });
            }
            return effects;
        }

        sealed class ImageEffect
        {
            public MonoBehaviour script;
            public MethodInfo method;
            public void Run(RenderTexture source, RenderTexture destination) { method.Invoke(script, new object[] { source, destination }); }
        }

        public static void Quit() { Application.RaiseQuitting(); }

        public static IList<string> Logs { get { return UnityEngine.Debug.logs; } }
        public static IList<string> Warnings { get { return UnityEngine.Debug.warnings; } }
        public static IList<Exception> Exceptions { get { return UnityEngine.Debug.exceptions; } }

        // Static hooks that could still hold a component: each must be back to 0 once none is enabled.
        public static int CameraCallbackSubscribers
        {
            get
            {
                int n = 0;
                foreach (Camera.CameraCallback callback in new[] { Camera.onPreCull, Camera.onPreRender, Camera.onPostRender })
                    n += callback == null ? 0 : callback.GetInvocationList().Length;
                return n;
            }
        }
        // Command buffers left on the cameras of the last frame's scene.
        public static int CameraCommandBuffers
        {
            get
            {
                int n = 0;
                foreach (Camera camera in Camera.scene) n += camera.commandBufferCount;
                return n;
            }
        }
        public static int PipelineSubscribers { get { return RenderPipelineManager.Subscribers; } }
        public static int QuittingSubscribers { get { return Application.QuittingSubscribers; } }
        public static int RunningCoroutines { get { return MonoBehaviour.running.Count; } }
        public static int Creations(RenderTexture texture) { return texture.creations; }
    }
}
