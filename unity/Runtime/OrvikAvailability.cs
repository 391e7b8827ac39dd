// Whether the plugin can run in this process: a 64-bit Windows editor or player, Direct3D 11, and an
// Orvik.dll with every entry point this package calls. Decided once a play session, its reason logged once.
using System;
using System.Runtime.InteropServices;
using UnityEngine;
using UnityEngine.Rendering;

namespace Orvik
{
    internal static class OrvikAvailability
    {
        static bool decided;
        static string reason;  // null while the plugin can run

        // With domain reload off, statics outlive a play session: the next one decides afresh.
        [RuntimeInitializeOnLoadMethod(RuntimeInitializeLoadType.SubsystemRegistration)]
        static void ForgetLastSession()
        {
            decided = false;
            reason = null;
        }

        /// <summary>True when the map window can run here; otherwise logs why, once, and returns false.</summary>
        public static bool Check()
        {
            if (!decided)
            {
                reason = FindReason(RuntimeInformation.ProcessArchitecture);
                decided = true;
                if (reason != null) Debug.LogWarning("Orvik: " + reason + " The map window component stays inert.");
            }
            return reason == null;
        }

        // `process` is the processor architecture this process runs as.
        static string FindReason(Architecture process)
        {
            RuntimePlatform platform = Application.platform;
            if (platform != RuntimePlatform.WindowsEditor && platform != RuntimePlatform.WindowsPlayer)
                return "the map window runs on 64-bit Windows only, not on " + platform + ".";
            if (IntPtr.Size != 8) return "the map window needs a 64-bit process.";
            // An x64 DLL cannot load into an ARM64 process; a probe would only say it was not found.
            if (process == Architecture.Arm64)
                return "Orvik.dll is built for x64 processors, and this " + (Application.isEditor ? "editor" : "game") + " runs natively on an ARM64 processor (" +
                       SystemInfo.processorType + "); the x64 build of it, run under Windows' x64 emulation, can show the map window.";
            GraphicsDeviceType device = SystemInfo.graphicsDeviceType;
            if (device != GraphicsDeviceType.Direct3D11)
                return "the map window draws with Direct3D 11, and this game runs on " + device +
                       " (Player Settings > Other Settings > Graphics APIs for Windows: put Direct3D11 first).";
            try
            {
                ProbeEveryEntryPoint();
            }
            catch (DllNotFoundException)
            {
                return "Orvik.dll was not found (it belongs in the package's Plugins/x86_64 folder, set up for the Windows editor and 64-bit Windows players).";
            }
            catch (EntryPointNotFoundException e)
            {
                return "Orvik.dll does not match this package (" + e.Message + "); install the DLL and the package from the same release, and restart the editor, which keeps a loaded DLL until it quits.";
            }
            catch (BadImageFormatException)
            {
                return "Orvik.dll could not be loaded: it is not a 64-bit Windows DLL.";
            }
            return null;
        }

        // Every export is safe with an id that names no window, so each is called once with id 0: a DLL
        // that lacks one fails here, before any window opens, instead of in the middle of a frame.
        static void ProbeEveryEntryPoint()
        {
            int width, height, follow, sync;
            float rotation, zoom;
            OrvikNative.ORVIK_GetRenderEventFunc();
            OrvikNative.ORVIK_IsWindowOpen(0);
            OrvikNative.ORVIK_IsFrameDue(0);
            OrvikNative.ORVIK_GetWindowSize(0, out width, out height);
            OrvikNative.ORVIK_GetPersistedState(0, out follow, out sync, out rotation, out zoom);
            OrvikNative.ORVIK_PollInputEvents(0, new InputEvent[1]);
            OrvikNative.ORVIK_SetFrameTexture(0, IntPtr.Zero, 0f, 0f, 1f, 1f);
            OrvikNative.ORVIK_SetStatusText(0, string.Empty);
            OrvikNative.ORVIK_SetLocoList(0, string.Empty);
            OrvikNative.ORVIK_SetLocationList(0, string.Empty);
            OrvikNative.ORVIK_SetFollowPlayer(0, false);
            OrvikNative.ORVIK_SetMapSyncPlayer(0, false);
            OrvikNative.ORVIK_SetCartwellInstalled(0, false);
            OrvikNative.ORVIK_GetRemoteViewUrl(0, null, 0);
            OrvikNative.ORVIK_SetMapRotation(0, 0f);
            OrvikNative.ORVIK_SetMapZoom(0, 500f);
            OrvikNative.ORVIK_SetWindowSwitch(0, 0, false);
            OrvikNative.ORVIK_GetWindowSwitch(0, 0);
            OrvikNative.ORVIK_DestroyWindow(0);
        }
    }
}
