// Closing a float window: the settings file written byte for byte with the window's restored
// rectangle (also when minimised or maximised), the window reported closed, the thread ended; closing
// by ORVIK_DestroyWindow; closing without a folder or with the file in use; and a float window that
// has no record behind it.
#include <windows.h>

#include <string>
#include <vector>

#include "gtest_windows.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

std::string ExpectedFile(const RECT& r, int onTop, int follow, int sync, const char* rotation, const char* zoom,
                         int maximized = 0, int keepGameFocus = 1, int borderless = 0, int fullScreen = 0) {
  char text[768];
  std::snprintf(text, sizeof text,
                "windowX=%ld\r\nwindowY=%ld\r\nwindowWidth=%ld\r\nwindowHeight=%ld\r\nalwaysOnTop=%d\r\n"
                "followPlayer=%d\r\nsyncRotation=%d\r\nmapRotation=%s\r\nmapZoom=%s\r\nwindowMaximized=%d\r\n"
                "keepGameFocus=%d\r\nmapFrameRate=0\r\nborderless=%d\r\nfullScreen=%d\r\nhotkeyShowMap=\r\n"
                "hotkeyClickThrough=Ctrl+Shift+F8\r\nhotkeyFullScreen=\r\nopacity=100\r\nclickThrough=0\r\n"
                "remoteView=0\r\nremotePort=8716\r\nremoteFrameRate=30\r\nremoteToken=\r\n",
                static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right - r.left),
                static_cast<long>(r.bottom - r.top), onTop, follow, sync, rotation, zoom, maximized, keepGameFocus,
                borderless, fullScreen);
  return text;
}

enum class CloseBy { PostedClose, SystemMenuClose, DestroyWindowExport };

struct CloseCase {
  const char* name;
  CloseBy by;
  int x, y, width, height;  // outer rectangle set before closing
  bool follow, sync;
  float rotation, zoom;
  const char* rotationText;
  const char* zoomText;
};

TEST(WindowClose, ClosingWritesTheSettingsFileByteForByteWithTheOuterRectangle) {
  EXPECT_TRUE(Orvik().Complete());
  const CloseCase cases[] = {
      {"close button", CloseBy::PostedClose, 123, 45, 700, 500, true, false, 45.5f, 500.0f, "45.50", "500.0"},
      {"system menu close", CloseBy::SystemMenuClose, 0, 0, 333, 222, false, true, -12.25f, 750.5f, "-12.25", "750.5"},
      {"destroyed by the game", CloseBy::DestroyWindowExport, 300, 200, 640, 480, true, true, 359.75f, 1.0f, "359.75",
       "1.0"},
      {"left of the screen", CloseBy::PostedClose, -8, 10, 500, 400, false, false, 0.0f, -3.0f, "0.00", "-3.0"},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSettings();
    const int threads = ThreadCount();
    OpenedWindow opened = OpenWindow(Orvik(), L"Orvik close", 400, 300, OpenUntil::Shown);
    EXPECT_NE(opened.frame, nullptr);
    if (opened.frame == nullptr) continue;
    Orvik().setFollowPlayer(opened.id, c.follow);
    Orvik().setMapSyncPlayer(opened.id, c.sync);
    Orvik().setMapRotation(opened.id, c.rotation);
    Orvik().setMapZoom(opened.id, c.zoom);
    SetWindowPos(opened.frame, nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer{};
    GetWindowRect(opened.frame, &outer);
    EXPECT_EQ(outer.left, c.x);
    EXPECT_EQ(outer.right - outer.left, c.width);
    EXPECT_TRUE(Orvik().isWindowOpen(opened.id));

    switch (c.by) {
      case CloseBy::PostedClose:
        PostMessageW(opened.frame, WM_CLOSE, 0, 0);
        break;
      case CloseBy::SystemMenuClose:
        PostMessageW(opened.frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case CloseBy::DestroyWindowExport:
        Orvik().destroyWindow(opened.id);
        break;
    }
    EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 3000));
    EXPECT_TRUE(lab::WaitUntil([&] { return ThreadCount() <= threads; }, 3000));
    EXPECT_EQ(ReadSettings(), ExpectedFile(outer, 0, c.follow, c.sync, c.rotationText, c.zoomText));
    if (ReadSettings() != ExpectedFile(outer, 0, c.follow, c.sync, c.rotationText, c.zoomText)) {
      std::printf("  file:\n%s\n", ReadSettings().c_str());
    }
    if (c.by != CloseBy::DestroyWindowExport) {
      // Closed by the user: still registered, reported closed and 0 x 0, the map settings still readable.
      EXPECT_FALSE(Orvik().isWindowOpen(opened.id));
      EXPECT_EQ(WindowSize(opened.id).width, 0);
      EXPECT_EQ(WindowSize(opened.id).height, 0);
      float zoom = 0;
      Orvik().getPersistedState(opened.id, nullptr, nullptr, nullptr, &zoom);
      EXPECT_EQ(zoom, c.zoom);
      const DWORD start = GetTickCount();
      Orvik().destroyWindow(opened.id);
      EXPECT_LT(GetTickCount() - start, 500);  // the thread has ended already: no wait
    }
    float zoom = 0;
    Orvik().getPersistedState(opened.id, nullptr, nullptr, nullptr, &zoom);
    EXPECT_EQ(zoom, 500.0f);  // the id is gone
    EXPECT_FALSE(Orvik().isWindowOpen(opened.id));
  }
  ClearSettings();
}

TEST(WindowClose, TheSavedFileOpensTheNextWindowWhereTheLastOneClosed) {
  ClearSettings();
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik reopen", 400, 300, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  SetWindowPos(opened.frame, nullptr, 210, 120, 560, 410, SWP_NOZORDER | SWP_NOACTIVATE);
  Orvik().setMapZoom(opened.id, 250.0f);
  Orvik().destroyWindow(opened.id);
  opened = OpenWindow(Orvik(), L"Orvik reopen", 400, 300, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  RECT outer{};
  GetWindowRect(opened.frame, &outer);
  EXPECT_EQ(outer.left, 210);
  EXPECT_EQ(outer.top, 120);
  EXPECT_EQ(outer.right - outer.left, 560);
  EXPECT_EQ(outer.bottom - outer.top, 410);
  float zoom = 0;
  Orvik().getPersistedState(opened.id, nullptr, nullptr, nullptr, &zoom);
  EXPECT_EQ(zoom, 250.0f);
  Orvik().destroyWindow(opened.id);
  ClearSettings();
}

struct ShowStateCase {
  const char* name;
  std::vector<int> shows;  // ShowWindow commands before the close, in order
  int maximized;           // the line the file gets
};

// The restored rectangle is what a minimised or maximised window saves, and the next start brings the
// window back as it stood: maximised again when it was, and restoring to that rectangle.
TEST(WindowClose, ClosedMinimisedOrMaximisedTheWindowSavesAndReopensItsRestoredRectangle) {
  const RECT restored{123, 45, 123 + 700, 45 + 500};
  const ShowStateCase cases[] = {
      {"minimised", {SW_MINIMIZE}, 0},
      {"maximised", {SW_MAXIMIZE}, 1},
      {"maximised, then minimised", {SW_MAXIMIZE, SW_MINIMIZE}, 1},
      {"maximised, then restored", {SW_MAXIMIZE, SW_RESTORE}, 0},
  };
  for (const ShowStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSettings();
    OpenedWindow opened = OpenWindow(Orvik(), L"Orvik show state", 400, 300, OpenUntil::Shown);
    EXPECT_NE(opened.frame, nullptr);
    if (opened.frame == nullptr) continue;
    SetWindowPos(opened.frame, nullptr, restored.left, restored.top, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int show : c.shows) {
      ShowWindow(opened.frame, show);
      EXPECT_TRUE(lab::WaitUntil(
          [&] {
            return show == SW_MINIMIZE   ? IsIconic(opened.frame)
                   : show == SW_MAXIMIZE ? IsZoomed(opened.frame)
                                         : !IsZoomed(opened.frame) && !IsIconic(opened.frame);
          },
          3000));
    }
    RECT now{};
    GetWindowRect(opened.frame, &now);
    std::printf("    stands at (%ld,%ld)-(%ld,%ld)\n", now.left, now.top, now.right, now.bottom);
    Orvik().destroyWindow(opened.id);
    const std::string expected = ExpectedFile(restored, 0, 0, 0, "0.00", "500.0", c.maximized);
    EXPECT_EQ(ReadSettings(), expected);
    if (ReadSettings() != expected) std::printf("  file:\n%s\n", ReadSettings().c_str());

    opened = OpenWindow(Orvik(), L"Orvik show state", 400, 300, OpenUntil::Shown);
    EXPECT_NE(opened.frame, nullptr);
    if (opened.frame == nullptr) continue;
    EXPECT_EQ(IsZoomed(opened.frame) != FALSE, c.maximized == 1);
    EXPECT_FALSE(IsIconic(opened.frame));
    if (IsZoomed(opened.frame)) {
      // On the monitor it was saved on, and back to the saved rectangle when restored.
      const HMONITOR saved = MonitorFromRect(&restored, MONITOR_DEFAULTTONEAREST);
      EXPECT_EQ(MonitorFromWindow(opened.frame, MONITOR_DEFAULTTONULL), saved);
      ShowWindow(opened.frame, SW_RESTORE);
      EXPECT_TRUE(lab::WaitUntil([&] { return !IsZoomed(opened.frame); }, 3000));
    }
    RECT reopened{};
    GetWindowRect(opened.frame, &reopened);
    EXPECT_EQ(reopened.left, restored.left);
    EXPECT_EQ(reopened.top, restored.top);
    EXPECT_EQ(reopened.right, restored.right);
    EXPECT_EQ(reopened.bottom, restored.bottom);
    Orvik().destroyWindow(opened.id);
  }
  ClearSettings();
}

TEST(WindowClose, WithoutTheOrvikFolderTheWindowStillClosesAndNoFolderIsMade) {
  RemoveSettingsFolder();
  EXPECT_FALSE(SettingsFolderExists());
  for (bool byUser : {true, false}) {
    OpenedWindow opened = OpenWindow(Orvik(), L"Orvik no folder", 400, 300, OpenUntil::Shown);
    EXPECT_NE(opened.frame, nullptr);
    if (opened.frame == nullptr) continue;
    if (byUser) {
      PostMessageW(opened.frame, WM_CLOSE, 0, 0);
      EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 3000));
      EXPECT_EQ(WindowSize(opened.id).width, 0);
    }
    Orvik().destroyWindow(opened.id);
    EXPECT_FALSE(IsWindow(opened.frame));
    EXPECT_FALSE(SettingsFolderExists());
  }
  ClearSettings();
}

TEST(WindowClose, ASettingsFileHeldOpenBySomeoneElseIsLeftAloneAndTheWindowStillCloses) {
  WriteSettings("mapZoom=123.0\n");
  HANDLE held = CreateFileW(SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(held, INVALID_HANDLE_VALUE);
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik file in use", 400, 300, OpenUntil::Shown);
  EXPECT_NE(opened.frame, nullptr);
  PostMessageW(opened.frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 3000));
  EXPECT_EQ(WindowSize(opened.id).width, 0);
  Orvik().destroyWindow(opened.id);
  CloseHandle(held);
  EXPECT_EQ(ReadSettings(), "mapZoom=123.0\n");
  ClearSettings();
}

TEST(WindowClose, AFloatWindowWithoutARecordPassesTheMouseOnSavesNothingAndStillCloses) {
  ClearSettings();
  const int32_t id = Orvik().createWindow(u"Orvik registers the class", 300, 200);  // the class exists from here
  EXPECT_GT(id, 0);
  Orvik().destroyWindow(id);
  ClearSettings();

  // Made on this thread with no creation block: nothing to bind to.
  HWND frame = CreateWindowExW(WS_EX_APPWINDOW, kFloatClass, L"Orvik unbound", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(frame, GWLP_USERDATA), LONG_PTR{0});
  for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) {
    SendMessageW(frame, message, 0, MAKELPARAM(5, 5));
  }
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessageW(frame, WM_SIZE, 0, MAKELPARAM(10, 10)), LRESULT{0});
  EXPECT_EQ(SendMessageW(frame, WM_ENTERSIZEMOVE, 0, 0), LRESULT{0});
  EXPECT_EQ(SendMessageW(frame, WM_EXITSIZEMOVE, 0, 0), LRESULT{0});
  // The topmost switches work on the window alone.
  SendMessageW(frame, kSetTopmostMessage, 1, 0);
  EXPECT_NE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  SendMessageW(frame, WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);
  EXPECT_EQ(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  SendMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_FALSE(SettingsFileExists());
  // Its destruction posted the quit message to this thread; take it out of the way.
  MSG message;
  EXPECT_NE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE);
}

}  // namespace
