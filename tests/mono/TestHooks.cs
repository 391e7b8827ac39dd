// The test-only entry points of the native test library (test_entry_points.cpp), and a few views of
// the real exports that the binding does not offer, for the checks of what crosses the boundary.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;
using Orvik;

static class TestHooks
{
    const string Library = OrvikNative.Library;
    public const int LocoList = 0;
    public const int LocationList = 1;

    [DllImport(Library)] public static extern void OrvikTest_SetExecutablePath([MarshalAs(UnmanagedType.LPWStr)] string path);
    [DllImport(Library)] public static extern void OrvikTest_SetCreationFails(int fails);
    [DllImport(Library)] public static extern int OrvikTest_CloseByUser(int id);
    [DllImport(Library)] public static extern int OrvikTest_SetClientSize(int id, int width, int height);
    // `shown` true answers of each `asked` questions (asked 0: whenever the window has a size); id -1 clears all.
    [DllImport(Library)] public static extern int OrvikTest_SetDueSchedule(int id, int shown, int asked);
    [DllImport(Library)] public static extern int OrvikTest_PushEvent(int id, int kind, float x, float y, float delta);
    [DllImport(Library)] public static extern int OrvikTest_PushCommand(int id, int code, float argument);
    [DllImport(Library)] public static extern int OrvikTest_PressOnTheOverlay(int id, float x, float y);
    [DllImport(Library)] public static extern int OrvikTest_CopyStatusText(int id, [Out] byte[] bytes, int capacity);
    [DllImport(Library)] public static extern int OrvikTest_NameCount(int id, int which);
    [DllImport(Library)] public static extern int OrvikTest_CopyName(int id, int which, int index, [Out] byte[] bytes, int capacity);
    [DllImport(Library)] public static extern int OrvikTest_GetCartwellInstalled(int id);
    [DllImport(Library)] public static extern int OrvikTest_GetFrameTexture(int id, out IntPtr texture, out float u0, out float v0,
                                                                           out float u1, out float v1);

    // The bool setters as a caller that passes a 32-bit 0 or 1 sees them.
    [DllImport(Library, CallingConvention = CallingConvention.StdCall, EntryPoint = "ORVIK_SetFollowPlayer")]
    public static extern void SetFollowPlayerInt32(int id, int value);
    [DllImport(Library, CallingConvention = CallingConvention.StdCall, EntryPoint = "ORVIK_SetMapSyncPlayer")]
    public static extern void SetMapSyncPlayerInt32(int id, int value);
    [DllImport(Library, CallingConvention = CallingConvention.StdCall, EntryPoint = "ORVIK_SetCartwellInstalled")]
    public static extern void SetCartwellInstalledInt32(int id, int value);

    public static byte[] StatusBytes(int id)
    {
        var buffer = new byte[512];
        int length = OrvikTest_CopyStatusText(id, buffer, buffer.Length);
        return length < 0 ? null : Slice(buffer, length);
    }

    public static byte[] NameBytes(int id, int which, int index)
    {
        var buffer = new byte[256];
        int length = OrvikTest_CopyName(id, which, index, buffer, buffer.Length);
        return length < 0 ? null : Slice(buffer, length);
    }

    public static byte[] Utf8(string text) { return new UTF8Encoding(false).GetBytes(text); }

    static byte[] Slice(byte[] buffer, int length)
    {
        var bytes = new byte[length];
        Array.Copy(buffer, bytes, length);
        return bytes;
    }

    // A folder of its own for the settings file; windows read "Orvik/config.ini" beside the fake executable.
    public static string UseGameFolder(string name)
    {
        string folder = Path.Combine(Path.GetTempPath(), "orvik-mono-" + System.Diagnostics.Process.GetCurrentProcess().Id, name);
        Directory.CreateDirectory(Path.Combine(folder, "Orvik"));
        OrvikTest_SetExecutablePath(Path.Combine(folder, "Game.exe"));
        return Path.Combine(folder, "Orvik", "config.ini");
    }

    public static void RemoveGameFolders()
    {
        OrvikTest_SetExecutablePath(null);
        string root = Path.Combine(Path.GetTempPath(), "orvik-mono-" + System.Diagnostics.Process.GetCurrentProcess().Id);
        if (Directory.Exists(root)) Directory.Delete(root, true);
    }

    public static bool WaitUntil(Func<bool> condition, int timeoutMs)
    {
        var deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
        while (!condition())
        {
            if (DateTime.UtcNow > deadline) return false;
            Thread.Sleep(5);
        }
        return true;
    }
}
