// When the render event goes out: once a frame, after the last camera that draws the map. On the
// built-in pipeline a command buffer at CameraEvent.AfterEverything of the last map camera; on
// scriptable ones the end of the context that rendered a map camera; otherwise the frame's end.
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
        // The last frame an event was tried for (sent, or refused by the texture's checks): one a frame.
        int triedFrame = int.MinValue;
        // The last frame a map camera was seen rendering, and the last the map cameras sat out.
        int renderedFrame = int.MinValue;
        int skippedFrame = int.MinValue;
        // The last frame whose Update ran: before it, this frame's cameras are not decided yet.
        int updatedFrame = int.MinValue;
        int attachedFrame;
        // Built-in pipeline: the camera that carries the buffer, chosen once the component has turned
        // cameras off or on for the frame (a pre-cull that comes earlier chooses for the time being).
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
        /// Called in each Update once the cameras are set for the frame: puts the buffer on the camera
        /// that will render the map last, and sends the frame before's event if its end never came
        /// (the editor with its Scene view focused, where the end of the frame is not resumed).
        /// </summary>
        public void FrameStarts(bool mapCamerasSitOut)
        {
            int frame = Time.frameCount;
            updatedFrame = frame;
            if (mapCamerasSitOut) skippedFrame = frame;
            int last = frame - 1;
            if (last > attachedFrame && IsOwed(last)) Issue(null, last);
            if (GraphicsSettings.currentRenderPipeline != null) return;
            chosenFrame = frame;
            MoveBuffer(cameras.LastMapCamera());
        }

        // Built-in pipeline. A pre-cull that comes before the component's Update (a camera a script
        // renders first, the Scene view's) puts the buffer on the last map camera for the time being;
        // that camera's own pre-cull fills it, so that it runs after its image effects and resolve.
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
            if (triedFrame >= frame)
            {
                commands.Clear();
                return;
            }
            triedFrame = frame;
            if (!build(commands)) commands.Clear();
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
            int frame = Time.frameCount;
            // A context without a map camera (the Scene view's, a preview's, a script's camera) sends a
            // map the game fills itself, once this frame's cameras are decided.
            if (mapCamera || (updatedFrame == frame && FilledByTheGame(frame))) Issue(context, frame); else dropDeadTexture();
        }

        IEnumerator EndOfFrameLoop()
        {
            while (true)
            {
                yield return endOfFrame;
                mapCameraInContext = false;
                int frame = Time.frameCount;
                if (IsOwed(frame)) Issue(null, frame); else dropDeadTexture();
            }
        }

        void Seen(Camera camera)
        {
            SeenMapCamera = camera;
            renderedFrame = Time.frameCount;
        }

        // A frame is owed its event at its end when none was tried for it and a map camera rendered in
        // it without a route that sends it (a script's Camera.Render, a pipeline without context end),
        // or when no camera draws the map at all.
        bool IsOwed(int frame) { return triedFrame < frame && (renderedFrame == frame || FilledByTheGame(frame)); }

        // No map camera rendered or sat out in this frame or the one before: the game fills the texture.
        bool FilledByTheGame(int frame) { return renderedFrame < frame - 1 && skippedFrame < frame - 1; }

        // One event stands for one frame; `frame` is the one whose map it shows.
        void Issue(ScriptableRenderContext? context, int frame)
        {
            if (!attached || triedFrame >= frame) return;
            triedFrame = frame;
            if (!build(commands)) return;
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
