// Calls every export of the native test library through the game's own binding (OrvikNative.cs) under
// Mono, and checks what arrives on the other side: ids, read-backs, bools, texts and event records.
using System;
using System.IO;
using System.Runtime.InteropServices;
using Orvik;

static class BindingTest
{
    const string Eacute = "\u00e9";
    const string Locomotive = "\U0001F682";  // outside the Basic Multilingual Plane: a surrogate pair
    static int windowsCreated;

    static int Open(string title = "Map")
    {
        int id = OrvikNative.ORVIK_CreateWindow(title, 640, 480);
        if (id != 0) windowsCreated++;
        return id;
    }

    static float[] Persisted(int id)
    {
        int follow, sync;
        float rotation, zoom;
        OrvikNative.ORVIK_GetPersistedState(id, out follow, out sync, out rotation, out zoom);
        return new float[] { follow, sync, rotation, zoom };
    }

    static void CheckPersisted(float[] expected, int id, string what)
    {
        float[] actual = Persisted(id);
        for (int i = 0; i < 4; i++) Check.Equal(expected[i], actual[i], what + " output " + i);
    }

    static byte[] RecordBytes(InputEvent[] events, int index)
    {
        var bytes = new byte[16];
        GCHandle pin = GCHandle.Alloc(events, GCHandleType.Pinned);
        try
        {
            Marshal.Copy(Marshal.UnsafeAddrOfPinnedArrayElement(events, index), bytes, 0, 16);
        }
        finally
        {
            pin.Free();
        }
        return bytes;
    }

    static void Cases()
    {
        Check.Case("window ids count from 1, skip a failed creation and are never reused", () =>
        {
            bool firstInProcess = windowsCreated == 0;
            int a = Open();
            int b = Open();
            if (firstInProcess) Check.Equal(1, a, "first id in the process");
            Check.Equal(a + 1, b, "next id");
            TestHooks.OrvikTest_SetCreationFails(1);
            Check.Equal(0, Open(), "failed creation");
            TestHooks.OrvikTest_SetCreationFails(0);
            int c = Open();
            Check.Equal(b + 2, c, "id after the failed creation");
            OrvikNative.ORVIK_DestroyWindow(a);
            OrvikNative.ORVIK_DestroyWindow(b);
            OrvikNative.ORVIK_DestroyWindow(c);
            int d = Open(null);
            Check.Equal(c + 1, d, "id after destroying all, null title");
            OrvikNative.ORVIK_DestroyWindow(d);
        });

        Check.Case("persisted state: defaults without a file, the file's values after creation", () =>
        {
            string settings = TestHooks.UseGameFolder("persisted");
            var defaults = new float[] { 0, 0, 0f, 500f };
            CheckPersisted(defaults, 0, "id 0");
            int fresh = Open();
            CheckPersisted(defaults, fresh, "fresh window, no file");
            OrvikNative.ORVIK_DestroyWindow(fresh);

            File.WriteAllText(settings, "windowX=10\r\nfollowPlayer=1\r\nsyncRotation=1\r\nmapRotation=45.50\r\nmapZoom=750.0\r\n");
            int loaded = Open();
            CheckPersisted(new float[] { 1, 1, 45.5f, 750f }, loaded, "from the file");
            OrvikNative.ORVIK_DestroyWindow(loaded);
        });

        Check.Case("bools cross as one byte, and a 32-bit 0 or 1 gives the same", () =>
        {
            TestHooks.UseGameFolder("bools");
            int id = Open();
            var setters = new Action<bool>[]
            {
                v => OrvikNative.ORVIK_SetFollowPlayer(id, v),
                v => OrvikNative.ORVIK_SetMapSyncPlayer(id, v),
                v => OrvikNative.ORVIK_SetCartwellInstalled(id, v),
                v => TestHooks.SetFollowPlayerInt32(id, v ? 1 : 0),
                v => TestHooks.SetMapSyncPlayerInt32(id, v ? 1 : 0),
                v => TestHooks.SetCartwellInstalledInt32(id, v ? 1 : 0),
            };
            var readers = new Func<int>[]
            {
                () => (int)Persisted(id)[0],
                () => (int)Persisted(id)[1],
                () => TestHooks.OrvikTest_GetCartwellInstalled(id),
            };
            string[] names = { "follow", "sync", "cartwell", "follow int32", "sync int32", "cartwell int32" };
            for (int s = 0; s < setters.Length; s++)
            {
                foreach (bool value in new[] { true, false, true, false })
                {
                    setters[s](value);
                    Check.Equal(value ? 1 : 0, readers[s % 3](), names[s] + " set to " + value);
                }
            }
            OrvikNative.ORVIK_DestroyWindow(id);
        });

        Check.Case("each window switch set by id reads back at once; an unknown one does nothing and reads false", () =>
        {
            TestHooks.UseGameFolder("switches");
            int id = Open();
            foreach (WindowSwitch which in Enum.GetValues(typeof(WindowSwitch)))
            {
                foreach (bool on in new[] { true, false, true })
                {
                    OrvikNative.ORVIK_SetWindowSwitch(id, (int)which, on);
                    Check.Equal(on, OrvikNative.ORVIK_GetWindowSwitch(id, (int)which), which + " set to " + on);
                }
            }
            OrvikNative.ORVIK_SetWindowSwitch(id, 9007, true);
            Check.True(!OrvikNative.ORVIK_GetWindowSwitch(id, 9007), "9007 is no switch");
            OrvikNative.ORVIK_DestroyWindow(id);
            Check.True(!OrvikNative.ORVIK_GetWindowSwitch(id, (int)WindowSwitch.AlwaysOnTop), "a destroyed id reads false");
        });

        Check.Case("floats, the texture and the window size arrive as given", () =>
        {
            TestHooks.UseGameFolder("values");
            int id = Open();
            OrvikNative.ORVIK_SetMapRotation(id, -123.25f);
            OrvikNative.ORVIK_SetMapZoom(id, 640.5f);
            float[] state = Persisted(id);
            Check.Equal(-123.25f, state[2], "rotation");
            Check.Equal(640.5f, state[3], "zoom");

            OrvikNative.ORVIK_SetFrameTexture(id, new IntPtr(0x7ffe12345670), 0.75f, 0.125f, 0.25f, 1f);
            IntPtr texture;
            float u0, v0, u1, v1;
            Check.Equal(1, TestHooks.OrvikTest_GetFrameTexture(id, out texture, out u0, out v0, out u1, out v1), "record found");
            Check.Equal(new IntPtr(0x7ffe12345670), texture, "texture pointer");
            Check.Equal(0.75f, u0, "u0");
            Check.Equal(0.125f, v0, "v0");
            Check.Equal(0.25f, u1, "u1");
            Check.Equal(1f, v1, "v1");

            int w, h;
            OrvikNative.ORVIK_GetWindowSize(id, out w, out h);
            Check.Equal(640, w, "requested width");
            Check.Equal(480, h, "requested height");
            Check.Equal(1, TestHooks.OrvikTest_CloseByUser(id), "user closes");
            Check.True(TestHooks.WaitUntil(() =>
            {
                int cw, ch;
                OrvikNative.ORVIK_GetWindowSize(id, out cw, out ch);
                return cw == 0 && ch == 0;
            }, 2000), "size 0 by 0 once the user closed the window");
            OrvikNative.ORVIK_DestroyWindow(id);
        });

        Check.Case("closed is not minimised: open while minimised, closed once the user closes it", () =>
        {
            int id = Open();
            Check.True(OrvikNative.ORVIK_IsWindowOpen(id), "open after creation");
            Check.Equal(1, TestHooks.OrvikTest_SetClientSize(id, 0, 0), "minimised");
            int w, h;
            OrvikNative.ORVIK_GetWindowSize(id, out w, out h);
            Check.Equal(0, w + h, "a minimised window reads 0 by 0");
            Check.True(OrvikNative.ORVIK_IsWindowOpen(id), "and is still open");
            TestHooks.OrvikTest_SetClientSize(id, 640, 480);
            Check.Equal(1, TestHooks.OrvikTest_CloseByUser(id), "user closes");
            Check.True(TestHooks.WaitUntil(() => !OrvikNative.ORVIK_IsWindowOpen(id), 2000), "closed once the user closed it");
            OrvikNative.ORVIK_GetWindowSize(id, out w, out h);
            Check.Equal(0, w + h, "a closed window reads 0 by 0 too");
            OrvikNative.ORVIK_DestroyWindow(id);
            foreach (int unknown in new[] { id, 0, -1, int.MinValue, 999999 })
                Check.True(!OrvikNative.ORVIK_IsWindowOpen(unknown), "id " + unknown + " is not open");
        });

        Check.Case("unknown ids: nothing written to the array, defaults read back, setters ignored", () =>
        {
            TestHooks.UseGameFolder("unknown-ids");
            int destroyed = Open();
            OrvikNative.ORVIK_DestroyWindow(destroyed);
            OrvikNative.ORVIK_DestroyWindow(destroyed);
            // A window open meanwhile: a setter that missed its id must not land on it either.
            int live = Open();
            var statusBefore = new byte[64];
            int statusLength = TestHooks.OrvikTest_CopyStatusText(live, statusBefore, statusBefore.Length);
            foreach (int id in new[] { 0, -1, int.MinValue, 999999, destroyed })
            {
                string what = "id " + id;
                OrvikNative.ORVIK_SetStatusText(id, "x");
                OrvikNative.ORVIK_SetLocoList(id, "a\nb");
                OrvikNative.ORVIK_SetLocationList(id, "a\nb");
                OrvikNative.ORVIK_SetFrameTexture(id, new IntPtr(1), 0, 0, 1, 1);
                OrvikNative.ORVIK_SetFollowPlayer(id, true);
                OrvikNative.ORVIK_SetMapSyncPlayer(id, true);
                OrvikNative.ORVIK_SetCartwellInstalled(id, true);
                OrvikNative.ORVIK_SetMapRotation(id, 90f);
                OrvikNative.ORVIK_SetMapZoom(id, 1f);
                OrvikNative.ORVIK_DestroyWindow(id);
                CheckPersisted(new float[] { 0, 0, 0f, 500f }, id, what);
                int w, h;
                OrvikNative.ORVIK_GetWindowSize(id, out w, out h);
                Check.Equal(0, w + h, what + " size");
                var events = new InputEvent[2];
                events[0].kind = 77;
                Check.Equal(0, OrvikNative.ORVIK_PollInputEvents(id, events, events.Length), what + " poll");
                Check.Equal(77, events[0].kind, what + " array untouched");
                Check.Equal(-1, TestHooks.OrvikTest_CopyStatusText(id, new byte[4], 4), what + " has no record");
            }
            Check.True(OrvikNative.ORVIK_IsWindowOpen(live), "the live window still open");
            CheckPersisted(new float[] { 0, 0, 0f, 500f }, live, "the live window's state");
            var statusAfter = new byte[64];
            Check.Equal(statusLength, TestHooks.OrvikTest_CopyStatusText(live, statusAfter, statusAfter.Length), "the live window's status length");
            Check.True(statusLength > 1 && System.Linq.Enumerable.SequenceEqual(statusBefore, statusAfter), "the live window's status");
            Check.Equal(0, TestHooks.OrvikTest_NameCount(live, 0) + TestHooks.OrvikTest_NameCount(live, 1), "the live window's lists");
            IntPtr texture;
            float u0, v0, u1, v1;
            TestHooks.OrvikTest_GetFrameTexture(live, out texture, out u0, out v0, out u1, out v1);
            Check.True(texture == IntPtr.Zero, "the live window's texture");
            OrvikNative.ORVIK_DestroyWindow(live);
        });

        Check.Case("render event function: one address, callable with any id", () =>
        {
            IntPtr first = OrvikNative.ORVIK_GetRenderEventFunc();
            Check.True(first != IntPtr.Zero, "address not null");
            Check.Equal(first, OrvikNative.ORVIK_GetRenderEventFunc(), "same address on every call");
            var render = (RenderEvent)Marshal.GetDelegateForFunctionPointer(first, typeof(RenderEvent));
            int id = Open();
            render(id);
            render(0);
            render(-5);
            OrvikNative.ORVIK_DestroyWindow(id);
        });

        Check.Case("status text arrives as UTF-8, whole up to 254 bytes", () =>
        {
            int id = Open();
            Check.Bytes(TestHooks.Utf8("Ostvale \u2014 Map"), TestHooks.StatusBytes(id), "initial status");
            string longest = new string('\u00e9', 127);  // 254 bytes
            var cases = new[]
            {
                new { text = "Caf" + Eacute, bytes = new byte[] { 0x43, 0x61, 0x66, 0xc3, 0xa9 } },
                new { text = Locomotive + " 12", bytes = new byte[] { 0xf0, 0x9f, 0x9a, 0x82, 0x20, 0x31, 0x32 } },
                new { text = "\ud83d", bytes = new byte[] { 0xef, 0xbf, 0xbd } },  // an unpaired surrogate
                new { text = "", bytes = new byte[0] },
                new { text = longest, bytes = TestHooks.Utf8(longest) },
            };
            foreach (var c in cases)
            {
                OrvikNative.ORVIK_SetStatusText(id, c.text);
                Check.Bytes(c.bytes, TestHooks.StatusBytes(id), "status \"" + c.text + "\"");
            }
            OrvikNative.ORVIK_SetStatusText(id, null);
            Check.Bytes(TestHooks.Utf8(longest), TestHooks.StatusBytes(id), "null leaves the status");
            OrvikNative.ORVIK_DestroyWindow(id);
        });

        Check.Case("name lists arrive entry by entry as UTF-8, one entry per game name", () =>
        {
            int id = Open();
            var cases = new[]
            {
                new { names = new[] { "Ostvale " + Eacute, Locomotive + " Nightliner" },
                      entries = new[] { "Ostvale " + Eacute, Locomotive + " Nightliner" } },
                new { names = new[] { "A", "", "B" }, entries = new[] { "A", "", "B" } },
                new { names = new[] { "A", "" }, entries = new[] { "A", "" } },
                new { names = new[] { "", "" }, entries = new[] { "", "" } },
                new { names = new[] { "" }, entries = new[] { "" } },
                new { names = new[] { "two\nlines", "nul\0inside", "cr\r" }, entries = new[] { "two lines", "nul inside", "cr\r" } },
                new { names = new string[0], entries = new string[0] },
            };
            foreach (var c in cases)
            {
                string text = OrvikNameList.Join(c.names);
                OrvikNative.ORVIK_SetLocoList(id, text);
                OrvikNative.ORVIK_SetLocationList(id, text);
                foreach (int list in new[] { TestHooks.LocoList, TestHooks.LocationList })
                {
                    string what = (list == 0 ? "loco" : "location") + " list of " + c.names.Length + " [" + string.Join("|", c.names) + "]";
                    Check.Equal(c.entries.Length, TestHooks.OrvikTest_NameCount(id, list), what + " count");
                    for (int i = 0; i < c.entries.Length; i++)
                        Check.Bytes(TestHooks.Utf8(c.entries[i]), TestHooks.NameBytes(id, list, i) ?? new byte[0], what + " entry " + i);
                }
            }
            OrvikNative.ORVIK_SetLocoList(id, "kept");
            OrvikNative.ORVIK_SetLocationList(id, "kept");
            OrvikNative.ORVIK_SetLocoList(id, null);
            OrvikNative.ORVIK_SetLocationList(id, null);
            foreach (int list in new[] { TestHooks.LocoList, TestHooks.LocationList })
            {
                string what = list == TestHooks.LocoList ? "loco" : "location";
                Check.Equal(1, TestHooks.OrvikTest_NameCount(id, list), "null leaves the " + what + " list");
                Check.Bytes(TestHooks.Utf8("kept"), TestHooks.NameBytes(id, list, 0) ?? new byte[0], "null leaves the " + what + " entry");
            }
            OrvikNative.ORVIK_DestroyWindow(id);
        });

        Check.Case("polled records: 16 bytes each, in order, the array filled from the front", () =>
        {
            Check.Equal(16, Marshal.SizeOf(typeof(InputEvent)), "record size");
            int id = Open();
            var events = new InputEvent[4];
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.JumpToLocation, 3f);
            Check.Equal(1, OrvikNative.ORVIK_PollInputEvents(id, events, events.Length), "one command");
            Check.Bytes(new byte[] { 0x06, 0, 0, 0, 0, 0, 0xc0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0, 0 },
                        RecordBytes(events, 0), "the fourth location's record");
            Check.Equal(InputEventKind.Command, events[0].Kind, "kind");
            Check.Equal(OverlayCommand.JumpToLocation, events[0].Command, "command");

            TestHooks.OrvikTest_PushEvent(id, (int)InputEventKind.MouseMove, 0.5f, 0.25f, 0f);
            TestHooks.OrvikTest_PushEvent(id, (int)InputEventKind.Wheel, 0.75f, 1.5f, -1f);
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.ToggleFollowPlayer, 0f);
            events = new InputEvent[4];
            events[2].kind = 77;
            Check.Equal(2, OrvikNative.ORVIK_PollInputEvents(id, events, 2), "capacity 2 of 3 queued");
            Check.Bytes(new byte[] { 0, 0, 0, 0, 0, 0, 0, 0x3f, 0, 0, 0x80, 0x3e, 0, 0, 0, 0 }, RecordBytes(events, 0), "move");
            Check.Bytes(new byte[] { 5, 0, 0, 0, 0, 0, 0x40, 0x3f, 0, 0, 0xc0, 0x3f, 0, 0, 0x80, 0xbf }, RecordBytes(events, 1), "wheel");
            Check.Equal(77, events[2].kind, "nothing written beyond the capacity");
            Check.Equal(0, OrvikNative.ORVIK_PollInputEvents(id, events, 0), "capacity 0");
            Check.Equal(1, OrvikNative.ORVIK_PollInputEvents(id, events, events.Length), "the rest");
            Check.Bytes(new byte[] { 6, 0, 0, 0, 0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0, 0 }, RecordBytes(events, 0), "code 10 as 10.0");

            TestHooks.OrvikTest_PressOnTheOverlay(id, 400f, 300f);
            TestHooks.OrvikTest_PushCommand(id, (int)OverlayCommand.SetRotation, 270f);
            Check.Equal(1, OrvikNative.ORVIK_PollInputEvents(id, events, events.Length), "a press the overlay took");
            Check.Equal(OverlayCommand.SetRotation, events[0].Command, "only the command");
            Check.Equal(270f, events[0].y, "its argument");
            OrvikNative.ORVIK_DestroyWindow(id);
        });

        Check.Case("the safe poll takes its capacity from the array; a capacity beyond the array is refused before the plugin", () =>
        {
            int id = Open();
            for (int i = 0; i < 5; i++) TestHooks.OrvikTest_PushEvent(id, (int)InputEventKind.MouseMove, i, 0f, 0f);
            var refused = new[]
            {
                new { events = new InputEvent[2], capacity = 3 },
                new { events = new InputEvent[0], capacity = 1 },
                new { events = (InputEvent[])null, capacity = 1 },
            };
            foreach (var r in refused)
            {
                string what = "capacity " + r.capacity + " for " + (r.events == null ? "no array" : r.events.Length + " records");
                bool threw = false;
                try { OrvikNative.ORVIK_PollInputEvents(id, r.events, r.capacity); }
                catch (ArgumentOutOfRangeException) { threw = true; }
                Check.True(threw, what + " is refused");
            }
            var three = new InputEvent[3];
            Check.Equal(3, OrvikNative.ORVIK_PollInputEvents(id, three), "three records into an array of three: none was lost to the refusals");
            Check.Equal(2f, three[2].x, "in order");
            var roomy = new InputEvent[8];
            Check.Equal(2, OrvikNative.ORVIK_PollInputEvents(id, roomy), "the rest");
            Check.Equal(0, OrvikNative.ORVIK_PollInputEvents(id, null), "no array, no records");
            Check.Equal(0, OrvikNative.ORVIK_PollInputEvents(id, new InputEvent[0]), "an empty array, no records");
            OrvikNative.ORVIK_DestroyWindow(id);
        });
    }

    [UnmanagedFunctionPointer(CallingConvention.StdCall)]
    delegate void RenderEvent(int eventId);

    static int Main(string[] args)
    {
        // Every window saves its settings when it closes: keep them in a folder of the test's own.
        TestHooks.UseGameFolder("default");
        Cases();
        HeaderTest.Cases();
        int result = Check.RunAll(args);
        TestHooks.RemoveGameFolders();
        return result;
    }
}
