// Which cameras draw the map: the one whose end sends the frame, and those the component turns off for
// a frame the window will not show. Enumerates the scene's cameras into a reused array.
using System;
using System.Collections.Generic;
using UnityEngine;

namespace Orvik
{
    internal sealed class OrvikMapCameras
    {
        readonly Func<RenderTexture> mapTexture;
        readonly Func<Camera> mapCameraField;
        Camera[] enabledCameras = new Camera[8];
        // Cameras this component turned off, to be turned on again; never one the game turned off.
        readonly List<Camera> paused = new List<Camera>();

        public OrvikMapCameras(Func<RenderTexture> mapTexture, Func<Camera> mapCameraField)
        {
            this.mapTexture = mapTexture;
            this.mapCameraField = mapCameraField;
        }

        /// <summary>The Map Camera field's camera when it is set, otherwise any camera drawing into the map texture.</summary>
        public bool IsMapCamera(Camera camera)
        {
            if (camera == null) return false;
            Camera field = mapCameraField();
            if (field != null) return camera == field;
            RenderTexture map = mapTexture();
            return map != null && camera.targetTexture == map;
        }

        /// <summary>
        /// The camera whose end sends the frame on the built-in pipeline: the Map Camera field's, or of
        /// the enabled cameras that draw into the map texture the one rendered last (the highest depth,
        /// the later one among equals). Null when none renders this frame.
        /// </summary>
        public Camera LastMapCamera()
        {
            Camera field = mapCameraField();
            if (field != null) return field.isActiveAndEnabled ? field : null;
            RenderTexture map = mapTexture();
            if (map == null) return null;
            Camera last = null;
            int count = EnabledCameras();
            for (int i = 0; i < count; i++)
            {
                Camera camera = enabledCameras[i];
                if (camera.targetTexture == map && (last == null || camera.depth >= last.depth)) last = camera;
            }
            return last;
        }

        /// <summary>
        /// For a frame the window will not show, turns off every enabled camera that draws only into
        /// the map texture; for one it will, turns on again those it turned off. True when the map's
        /// cameras sit this frame out. A camera that draws anywhere else is never touched.
        /// </summary>
        public bool SkipFrame(bool skip)
        {
            RenderTexture map = mapTexture();
            for (int i = paused.Count - 1; i >= 0; i--)
            {
                Camera camera = paused[i];
                if (skip && camera != null && map != null && camera.targetTexture == map) continue;
                if (camera != null) camera.enabled = true;
                paused.RemoveAt(i);
            }
            if (!skip || map == null) return false;
            int count = EnabledCameras();
            for (int i = 0; i < count; i++)
            {
                Camera camera = enabledCameras[i];
                if (camera.targetTexture != map) continue;
                camera.enabled = false;
                paused.Add(camera);
            }
            return paused.Count > 0;
        }

        /// <summary>Turns on again every camera this component turned off.</summary>
        public void ResumeAll() { SkipFrame(false); }

        int EnabledCameras()
        {
            int needed = Camera.allCamerasCount;
            if (needed > enabledCameras.Length) enabledCameras = new Camera[Math.Max(needed, enabledCameras.Length * 2)];
            return Camera.GetAllCameras(enabledCameras);
        }
    }
}
