// When the render event goes out: right after the map's camera has rendered, on the built-in pipeline
// (Camera.onPostRender) and on scriptable ones (RenderPipelineManager.endCameraRendering); without
// such a camera, at the end of the frame. At most one event a frame.
using System;
using System.Collections;
using System.Collections.Generic;
using UnityEngine;
using UnityEngine.Rendering;

namespace Orvik
{
    internal sealed class OrvikRenderRoute
    {
        // Fills the buffer with the frame's commands; false when no event may go out now.
        public delegate bool FrameBuilder(CommandBuffer commands);

        readonly MonoBehaviour owner;
        readonly Func<Camera, bool> isMapCamera;
        readonly FrameBuilder build;
        readonly Action dropDeadTexture;
        CommandBuffer commands;  // while attached
        readonly Camera.CameraCallback onPostRender;
        readonly Action<ScriptableRenderContext, Camera> onEndCamera;
        readonly Action<ScriptableRenderContext, List<Camera>> onEndContext;
        readonly WaitForEndOfFrame endOfFrame = new WaitForEndOfFrame();
        Coroutine endOfFrameLoop;
        bool attached;
        int issuedFrame = int.MinValue;
        int mapCameraFrame = int.MinValue;
        int attachedFrame;

        // `dropDeadTexture` takes a destroyed or released texture away from the plugin at once, also in
        // a frame whose event was skipped or went out before the texture died.
        public OrvikRenderRoute(MonoBehaviour owner, Func<Camera, bool> isMapCamera, FrameBuilder build, Action dropDeadTexture)
        {
            this.owner = owner;
            this.isMapCamera = isMapCamera;
            this.build = build;
            this.dropDeadTexture = dropDeadTexture;
            onPostRender = OnPostRender;
            onEndCamera = OnEndCamera;
            onEndContext = OnEndContext;
        }

        /// <summary>The camera last seen rendering the map, or null.</summary>
        public Camera SeenMapCamera { get; private set; }

        // Both pipelines' callbacks: each fires only under its own pipeline, and a game may switch
        // pipelines at run time (a quality level with another render pipeline asset).
        public void Attach()
        {
            if (attached) return;
            attached = true;
            attachedFrame = Time.frameCount;
            commands = new CommandBuffer { name = "Orvik map window" };
            Camera.onPostRender += onPostRender;
            RenderPipelineManager.endCameraRendering += onEndCamera;
            RenderPipelineManager.endContextRendering += onEndContext;
            endOfFrameLoop = owner.StartCoroutine(EndOfFrameLoop());
        }

        // Leaves no engine callback pointing at the component, which may be about to be destroyed.
        public void Detach()
        {
            if (!attached) return;
            attached = false;
            Camera.onPostRender -= onPostRender;
            RenderPipelineManager.endCameraRendering -= onEndCamera;
            RenderPipelineManager.endContextRendering -= onEndContext;
            if (endOfFrameLoop != null) owner.StopCoroutine(endOfFrameLoop);
            endOfFrameLoop = null;
            SeenMapCamera = null;
            commands.Release();
            commands = null;
        }

        /// <summary>
        /// Called early in each frame: a frame that ended without an event, although no map camera
        /// rendered in it, gets it now. That is the editor with its Scene view focused, where the end of
        /// the frame is not resumed.
        /// </summary>
        public void CatchUp()
        {
            int last = Time.frameCount - 1;
            if (last > attachedFrame && !MapCameraRendered(last)) Issue(null, last);
        }

        void OnPostRender(Camera camera)
        {
            if (GraphicsSettings.currentRenderPipeline != null || !SeenRendering(camera)) return;
            Issue(null, Time.frameCount);
        }

        void OnEndCamera(ScriptableRenderContext context, Camera camera)
        {
            if (!SeenRendering(camera)) return;
            Issue(context, Time.frameCount);
        }

        void OnEndContext(ScriptableRenderContext context, List<Camera> cameras)
        {
            if (!MapCameraRendered(Time.frameCount - 1)) Issue(context, Time.frameCount); else dropDeadTexture();
        }

        IEnumerator EndOfFrameLoop()
        {
            while (true)
            {
                yield return endOfFrame;
                if (!MapCameraRendered(Time.frameCount - 1)) Issue(null, Time.frameCount); else dropDeadTexture();
            }
        }

        bool SeenRendering(Camera camera)
        {
            if (camera == null || !isMapCamera(camera)) return false;
            SeenMapCamera = camera;
            mapCameraFrame = Time.frameCount;
            return true;
        }

        // A map camera that rendered in this frame or the one before owns the route; the end-of-frame
        // route stands in only for a map no camera renders (one the game fills itself).
        bool MapCameraRendered(int sinceFrame) { return mapCameraFrame >= sinceFrame; }

        // One event stands for one frame; `frame` is the one whose map it shows.
        void Issue(ScriptableRenderContext? context, int frame)
        {
            if (!attached || issuedFrame >= frame) return;
            if (!build(commands)) return;
            issuedFrame = frame;
            if (context.HasValue)
            {
                ScriptableRenderContext c = context.Value;
                c.ExecuteCommandBuffer(commands);
                c.Submit();
                return;
            }
            // A blit in the buffer moves the active render target, which the camera may still use.
            RenderTexture active = RenderTexture.active;
            Graphics.ExecuteCommandBuffer(commands);
            RenderTexture.active = active;
        }
    }
}
