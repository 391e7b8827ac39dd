// The components whose window is open, so that windows showing one map texture decide together
// whether its cameras render this frame. Main thread only, like every engine call.
using System.Collections.Generic;
using UnityEngine;

namespace Orvik
{
    internal static class OpenWindows
    {
        static readonly List<OrvikMapWindow> open = new List<OrvikMapWindow>();

        // With domain reload off, statics outlive a play session: the next one starts with none.
        [RuntimeInitializeOnLoadMethod(RuntimeInitializeLoadType.SubsystemRegistration)]
        static void ForgetLastSession() { open.Clear(); }

        public static void Add(OrvikMapWindow window)
        {
            if (!open.Contains(window)) open.Add(window);
        }

        public static void Remove(OrvikMapWindow window) { open.Remove(window); }

        /// <summary>True when any open window that shows `texture` wants this frame's map (none for no texture).</summary>
        public static bool AnyWants(RenderTexture texture)
        {
            if (texture == null) return true;
            for (int i = 0; i < open.Count; i++)
                if (ReferenceEquals(open[i].MapTexture, texture) && open[i].WantsFrame()) return true;
            return false;
        }

        /// <summary>True when an open window that shows `texture` holds map cameras off.</summary>
        public static bool AnyPausing(RenderTexture texture)
        {
            for (int i = 0; i < open.Count; i++)
                if (ReferenceEquals(open[i].MapTexture, texture) && open[i].PausesCameras) return true;
            return false;
        }
    }
}
