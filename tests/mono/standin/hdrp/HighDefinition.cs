// The HDRP stand-in, compiled as the pipeline's own assembly (Unity.RenderPipelines.HighDefinition.Runtime)
// so that the package finds it only by name: its per-camera data and the rule by which it frees it.
using System.Collections.Generic;
using UnityEngine.Rendering;

namespace UnityEngine.Rendering.HighDefinition
{
    // The camera's HDRP settings, as far as the package touches them: a public field, as in HDRP 12.
    public class HDAdditionalCameraData : MonoBehaviour
    {
        public bool hasPersistentHistory = false;
    }

    // Each camera rendered gets its per-camera data (TAA, exposure, volumetric and SSR history), made on
    // its first render. At each context's end every camera that is not active and enabled loses it,
    // unless it keeps its history persistent; Scene view and preview cameras are kept (HDCamera.CleanUnused).
    public sealed class HDRenderPipelineAsset : RenderPipelineAsset
    {
        static readonly Dictionary<Camera, int> creations = new Dictionary<Camera, int>();
        static readonly HashSet<Camera> holding = new HashSet<Camera>();
        static readonly List<Camera> cleanup = new List<Camera>();

        public HDRenderPipelineAsset()
        {
            creations.Clear();
            holding.Clear();
        }

        /// <summary>How often the camera's per-camera data was made afresh (its history lost).</summary>
        public static int HistoryCreations(Camera camera)
        {
            int n;
            return creations.TryGetValue(camera, out n) ? n : 0;
        }

        protected override void CameraRendered(Camera camera)
        {
            if (!holding.Add(camera)) return;
            int n;
            creations.TryGetValue(camera, out n);
            creations[camera] = n + 1;
        }

        protected override void ContextRendered(ScriptableRenderContext context)
        {
            cleanup.Clear();
            foreach (Camera camera in holding)
            {
                if (camera != null && camera.cameraType == CameraType.SceneView) continue;
                var data = camera != null ? camera.GetComponent(typeof(HDAdditionalCameraData)) as HDAdditionalCameraData : null;
                bool persistent = data != null && data.hasPersistentHistory;
                if (camera == null || (!camera.isActiveAndEnabled && camera.cameraType != CameraType.Preview && !persistent)) cleanup.Add(camera);
            }
            foreach (Camera camera in cleanup) holding.Remove(camera);
        }
    }
}
