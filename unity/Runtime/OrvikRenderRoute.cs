// When the render event goes out: once a frame, after the last camera that draws the map. On the
// built-in pipeline a command buffer at CameraEvent.AfterEverything of the last map camera; on
// scriptable ones the end of the context that rendered a map camera; without one, the frame's end.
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

        const CameraEvent AfterCamera = CameraEvent.AfterEverything;

        readonly MonoBehaviour owner;
        readonly OrvikMapCameras cameras;
        readonly FrameBuilder build;
        readonly Action dropDeadTexture;
        CommandBuffer commands;  // while attached
        readonly Camera.CameraCallback onPreCull;
        readonly Action<ScriptableRenderContext, Camera> onEndCamera;
        readonly Action<ScriptableRenderContext, List<Camera>> onEndContext;
        readonly WaitForEndOfFrame endOfFrame = new WaitForEndOfFrame();
        Coroutine endOfFrameLoop;
        bool attached;
        int issuedFrame = int.MinValue;
        int mapCameraFrame = int.MinValue;
        int attachedFrame;
        // Built-in pipeline: the camera that carries the buffer, chosen at the frame's first pre-cull.
        Camera bufferCamera;
        int chosenFrame = int.MinValue;
        // Scriptable pipelines: a map camera ended inside the context now rendering.
        bool mapCameraInContext;

        // `dropDeadTexture` takes a destroyed or released texture away from the plugin at once, also in
        // a frame whose event was skipped or went out before the texture died.
        public OrvikRenderRoute(MonoBehaviour owner, OrvikMapCameras cameras, FrameBuilder build, Action dropDeadTexture)
        {
            this.owner = owner;
            this.cameras = cameras;
            this.build = build;
            this.dropDeadTexture = dropDeadTexture;
            onPreCull = OnPreCull;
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
            Camera.onPreCull += onPreCull;
            RenderPipelineManager.endCameraRendering += onEndCamera;
            RenderPipelineManager.endContextRendering += onEndContext;
            endOfFrameLoop = owner.StartCoroutine(EndOfFrameLoop());
        }

        // Leaves no engine callback or command buffer pointing at the component, which may be about to
        // be destroyed.
        public void Detach()
        {
            if (!attached) return;
            attached = false;
            Camera.onPreCull -= onPreCull;
            RenderPipelineManager.endCameraRendering -= onEndCamera;
            RenderPipelineManager.endContextRendering -= onEndContext;
            if (endOfFrameLoop != null) owner.StopCoroutine(endOfFrameLoop);
            endOfFrameLoop = null;
            MoveBuffer(null);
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

        /// <summary>The map cameras sit this frame out: no event stands in for them.</summary>
        public void SkipFrame() { mapCameraFrame = Time.frameCount; }

        // Built-in pipeline. The first pre-cull of a frame puts the buffer on the last map camera; that
        // camera's own pre-cull fills it, so that it runs after the camera's image effects and resolve.
        void OnPreCull(Camera camera)
        {
            if (GraphicsSettings.currentRenderPipeline != null)
            {
                MoveBuffer(null);
                return;
            }
            int frame = Time.frameCount;
            if (chosenFrame != frame)
            {
                chosenFrame = frame;
                MoveBuffer(cameras.LastMapCamera());
            }
            if (cameras.IsMapCamera(camera)) Seen(camera);
            if (camera != bufferCamera) return;
            // A camera rendered twice in a frame (Camera.Render) runs its buffer twice: once is enough.
            if (issuedFrame >= frame || !build(commands))
            {
                commands.Clear();
                return;
            }
            issuedFrame = frame;
        }

        void MoveBuffer(Camera to)
        {
            if (to == bufferCamera) return;
            if (bufferCamera != null) bufferCamera.RemoveCommandBuffer(AfterCamera, commands);
            bufferCamera = to;
            if (to != null) to.AddCommandBuffer(AfterCamera, commands);
        }

        // Scriptable pipelines: a camera's end may come before other cameras draw into the same texture
        // (a URP stack's base camera ends before its overlays render), so only the context's end is late
        // enough.
        void OnEndCamera(ScriptableRenderContext context, Camera camera)
        {
            if (!cameras.IsMapCamera(camera)) return;
            Seen(camera);
            mapCameraInContext = true;
        }

        void OnEndContext(ScriptableRenderContext context, List<Camera> rendered)
        {
            bool mapCamera = mapCameraInContext;
            mapCameraInContext = false;
            for (int i = 0; !mapCamera && rendered != null && i < rendered.Count; i++)
            {
                if (!cameras.IsMapCamera(rendered[i])) continue;
                Seen(rendered[i]);
                mapCamera = true;
            }
            if (mapCamera || !MapCameraRendered(Time.frameCount - 1)) Issue(context, Time.frameCount); else dropDeadTexture();
        }

        IEnumerator EndOfFrameLoop()
        {
            while (true)
            {
                yield return endOfFrame;
                if (!MapCameraRendered(Time.frameCount - 1)) Issue(null, Time.frameCount); else dropDeadTexture();
            }
        }

        void Seen(Camera camera)
        {
            SeenMapCamera = camera;
            mapCameraFrame = Time.frameCount;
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
