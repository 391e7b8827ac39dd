// The game's binding of Orvik.dll: its exported functions, the 16-byte event record and its codes.
// Every call is safe with any window id; an id that is not open makes a call do nothing or return defaults.
using System;
using System.Runtime.InteropServices;

namespace Orvik
{
    /// <summary>What an <see cref="InputEvent"/> carries, in its <c>kind</c> field.</summary>
    public enum InputEventKind
    {
        MouseMove = 0,
        LeftDown = 1,
        LeftUp = 2,
        RightDown = 3,
        RightUp = 4,
        Wheel = 5,
        Command = 6,
    }

    /// <summary>The window's switches by id: the system-menu commands, and Shown (hidden by the Show Map
    /// hotkey, or by the game) beside them. For ORVIK_SetWindowSwitch and ORVIK_GetWindowSwitch.</summary>
    public enum WindowSwitch
    {
        AlwaysOnTop = 9001,
        KeepGameFocus = 9002,
        Borderless = 9003,
        FullScreen = 9004,
        ClickThrough = 9005,
        Shown = 9006,
    }

    /// <summary>The overlay's choices; a <c>Command</c> record carries the code in <c>x</c> as a float.</summary>
    public enum OverlayCommand
    {
        CenterOnPlayer = 1,
        ToggleFollowMode = 2,
        FollowCamera = 3,
        FollowSelectedLoco = 4,
        FollowLoco = 5,
        JumpToLocation = 6,
        SetRotation = 7,
        ResetRotation = 8,
        ToggleSyncRotation = 9,
        ToggleFollowPlayer = 10,
    }

    /// <summary>
    /// One record of a window's event queue, 16 bytes, the plugin's own layout. Mouse kinds carry the
    /// pointer normalised to the client area in <c>x</c>, <c>y</c> (0 to 1 inside it) and, for the wheel,
    /// the notches in <c>delta</c> (positive away from the user). A <c>Command</c> carries the
    /// <see cref="OverlayCommand"/> code in <c>x</c> and its argument in <c>y</c>.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct InputEvent
    {
        public int kind;
        public float x;
        public float y;
        public float delta;

        public InputEventKind Kind { get { return (InputEventKind)kind; } }
        public OverlayCommand Command { get { return (OverlayCommand)(int)x; } }
    }

    /// <summary>
    /// The exports of Orvik.dll. Texts go over as UTF-16; the plugin copies them during the call.
    /// <see cref="ORVIK_CreateWindow"/> blocks for up to 7 s and <see cref="ORVIK_DestroyWindow"/> for up
    /// to 2 s: call them at enable and disable time, not every frame.
    /// </summary>
    public static class OrvikNative
    {
        public const string Library = "Orvik";

        /// <summary>Opens a window; returns its id (1, 2, ...) or 0 when it could not be opened.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern int ORVIK_CreateWindow([MarshalAs(UnmanagedType.LPWStr)] string title, int width, int height);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_DestroyWindow(int id);

        /// <summary>Client size in pixels; 0 by 0 once the user has closed the window, or while it is minimised.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_GetWindowSize(int id, out int width, out int height);

        /// <summary>True while the player has not closed the window and the game has not destroyed it. A
        /// minimised window is open (its size reads 0 by 0 all the same); an unknown id gives false.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool ORVIK_IsWindowOpen(int id);

        /// <summary>True when a render event issued now would be composed: ask before rendering the map
        /// camera, and skip both while it is false. After a true answer the next render event for the window
        /// is composed. False for an id that is not open and for a window nobody can see.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool ORVIK_IsFrameDue(int id);

        /// <summary>The map settings kept from the last run: flags as 0 or 1, rotation in degrees, zoom.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_GetPersistedState(int id, out int followPlayer, out int syncRotation,
                                                          out float mapRotation, out float mapZoom);

        /// <summary>The callback for <c>GL.IssuePluginEvent</c>; issue it with a window id as event id.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern IntPtr ORVIK_GetRenderEventFunc();

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, EntryPoint = "ORVIK_PollInputEvents")]
        static extern int PollInputEvents(int id, [In, Out] InputEvent[] events, int capacity);

        /// <summary>Moves as many queued records as the array holds to its front and returns how many are
        /// there. While the overlay holds the mouse only the commands are kept.</summary>
        public static int ORVIK_PollInputEvents(int id, InputEvent[] events)
        {
            return ORVIK_PollInputEvents(id, events, events == null ? 0 : events.Length);
        }

        /// <summary>Moves up to <paramref name="capacity"/> queued records to the front of <paramref name="events"/>
        /// and returns how many are there. A capacity beyond the array's length is refused here, before the
        /// plugin could write past its end.</summary>
        public static int ORVIK_PollInputEvents(int id, InputEvent[] events, int capacity)
        {
            int length = events == null ? 0 : events.Length;
            if (capacity > length)
                throw new ArgumentOutOfRangeException("capacity", capacity, "more than the " + length + " records the array holds");
            return capacity <= 0 ? 0 : PollInputEvents(id, events, capacity);
        }

        /// <summary>The engine's native texture (<c>Texture.GetNativeTexturePtr</c>) and the part of it to show,
        /// in texture coordinates; u0 greater than u1 (or v0 greater than v1) mirrors the image.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetFrameTexture(int id, IntPtr texture, float u0, float v0, float u1, float v1);

        /// <summary>The toolbar's status line; kept up to 254 UTF-8 bytes.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetStatusText(int id, [MarshalAs(UnmanagedType.LPWStr)] string text);

        /// <summary>Locomotive names separated by LF (see <see cref="OrvikNameList.Join"/>); each kept up to 127 UTF-8 bytes.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetLocoList(int id, [MarshalAs(UnmanagedType.LPWStr)] string text);

        /// <summary>Location names separated by LF (see <see cref="OrvikNameList.Join"/>); each kept up to 127 UTF-8 bytes.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetLocationList(int id, [MarshalAs(UnmanagedType.LPWStr)] string text);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetFollowPlayer(int id, [MarshalAs(UnmanagedType.I1)] bool value);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetMapSyncPlayer(int id, [MarshalAs(UnmanagedType.I1)] bool value);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetCartwellInstalled(int id, [MarshalAs(UnmanagedType.I1)] bool value);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, EntryPoint = "ORVIK_GetRemoteViewUrl")]
        static extern int GetRemoteViewUrl(int id, [Out] char[] buffer, int capacity);

        /// <summary>The window's remote view address ("http://HOST:PORT/?t=TOKEN") and its length: 0 while
        /// the view is off (or its port is taken) and for an unknown id. A buffer too small for the address
        /// and its NUL gets nothing; the length says how much it needs.</summary>
        public static int ORVIK_GetRemoteViewUrl(int id, char[] buffer, int capacity)
        {
            int length = buffer == null ? 0 : buffer.Length;
            if (capacity > length)
                throw new ArgumentOutOfRangeException("capacity", capacity, "more than the " + length + " characters the buffer holds");
            return GetRemoteViewUrl(id, capacity <= 0 ? null : buffer, capacity <= 0 ? 0 : capacity);
        }

        /// <summary>The window's remote view address, or null while the view is off.</summary>
        public static string RemoteViewUrl(int id)
        {
            int length = ORVIK_GetRemoteViewUrl(id, null, 0);
            if (length <= 0) return null;
            var buffer = new char[length + 1];
            int written = ORVIK_GetRemoteViewUrl(id, buffer, buffer.Length);
            return written > 0 && written < buffer.Length ? new string(buffer, 0, written) : null;
        }

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetMapRotation(int id, float degrees);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetMapZoom(int id, float zoom);

        /// <summary>A window switch by its id (<see cref="WindowSwitch"/>), set as the window's menu sets it; returns
        /// once the window has applied it.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        public static extern void ORVIK_SetWindowSwitch(int id, int which, [MarshalAs(UnmanagedType.I1)] bool on);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool ORVIK_GetWindowSwitch(int id, int which);
    }
}
