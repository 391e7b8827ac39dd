// Which cameras draw the map: the one whose end sends the frame, and those the component turns off for
// a frame the window will not show. Enumerates the scene's cameras into a reused array.
using System;
using System.Collections.Generic;
using UnityEngine;

namespace Orvik
{
    internal sealed class OrvikMapCameras
    {
        // A camera this component turned off, and the HDRP history setting it had before the component
        // first paused it.
        struct Paused
        {
            public Camera camera;
            public bool hadPersistentHistory;
            public bool historyHeld;
        }

        readonly Func<RenderTexture> mapTexture;
        readonly Func<Camera> mapCameraField;
        Camera[] enabledCameras = new Camera[8];
        // Each camera at most once; never one the game turned off, nor one it turned back on.
        readonly List<Paused> paused = new List<Paused>();
        // Cameras the game turned on again while the component held them off: the game keeps them, and
        // the component does not pause them again until it lets every camera go (ResumeAll).
        readonly List<Camera> leftToTheGame = new List<Camera>();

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
        /// For a frame no window will show, turns off every enabled camera that draws only into the map
        /// texture; for one a window will, turns on again those it turned off. True when the map's
        /// cameras sit this frame out. A camera that draws anywhere else is never touched, and one the
        /// game turned on again while it was off stays on and is not paused again: the game decided.
        /// </summary>
        public bool SkipFrame(bool skip)
        {
            RenderTexture map = mapTexture();
            for (int i = paused.Count - 1; i >= 0; i--)
            {
                Camera camera = paused[i].camera;
                bool stillOurs = camera != null && !camera.enabled && map != null && camera.targetTexture == map;
                if (skip && stillOurs) continue;
                if (camera != null && camera.enabled && !leftToTheGame.Contains(camera)) leftToTheGame.Add(camera);
                Let(paused[i], stillOurs);
                paused.RemoveAt(i);
            }
            for (int i = leftToTheGame.Count - 1; i >= 0; i--)
                if (leftToTheGame[i] == null) leftToTheGame.RemoveAt(i);
            if (!skip || map == null) return false;
            int count = EnabledCameras();
            for (int i = 0; i < count; i++)
            {
                Camera camera = enabledCameras[i];
                if (camera.targetTexture != map || leftToTheGame.Contains(camera) || !OrvikCameraHistory.MayPause(camera)) continue;
                var entry = new Paused { camera = camera };
                entry.historyHeld = OrvikCameraHistory.Hold(camera, out entry.hadPersistentHistory);
                camera.enabled = false;
                paused.Add(entry);
            }
            return paused.Count > 0;
        }

        /// <summary>True while this component holds cameras off.</summary>
        public bool Pausing { get { return paused.Count > 0; } }

        /// <summary>Turns on again every camera this component turned off, and forgets those it left to the game.</summary>
        public void ResumeAll()
        {
            SkipFrame(false);
            leftToTheGame.Clear();
        }

        // Gives the camera back as the component found it: on (unless the game has taken it over
        // already), its history setting as it was.
        static void Let(Paused entry, bool turnOn)
        {
            if (entry.camera == null) return;
            if (turnOn) entry.camera.enabled = true;
            if (entry.historyHeld) OrvikCameraHistory.Release(entry.camera, entry.hadPersistentHistory);
        }

        int EnabledCameras()
        {
            int needed = Camera.allCamerasCount;
            if (needed > enabledCameras.Length) enabledCameras = new Camera[Math.Max(needed, enabledCameras.Length * 2)];
            return Camera.GetAllCameras(enabledCameras);
        }
    }
}
