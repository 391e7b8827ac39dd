// Creating float windows through Orvik.dll: ids, caption, classes, styles, system menu, content window,
// the size read back, and where the window opens according to the settings file and the monitors.
#include <windows.h>

#include <string>
#include <vector>

#include "gtest_windows.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

bool HasStyle(HWND window, int index, LONG bits) { return (GetWindowLongW(window, index) & bits) == bits; }

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

RECT OuterRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

void CloseAll() {
  for (HWND window : FloatWindows()) PostMessageW(window, WM_CLOSE, 0, 0);
  lab::WaitUntil([] { return FloatWindows().empty(); }, 3000);
}

// Runs first: the process has made no window yet, so ids start at 1.
TEST(WindowCreation, WindowsGetIds1And2TheirCaptionsBothClassesAndAContentWindowFillingTheClient) {
  EXPECT_TRUE(Orvik().Complete());
  ClearSettings();
  const wchar_t* titles[] = {L"Orvik creation one", L"K\u00e4rt\u00e5 \u2014 \u5730\u56f3"};
  const int32_t sizes[][2] = {{640, 480}, {500, 360}};
  int32_t ids[2] = {};
  HWND frames[2] = {};
  for (int i = 0; i < 2; ++i) {
    const OpenedWindow opened = OpenWindow(Orvik(), titles[i], sizes[i][0], sizes[i][1], OpenUntil::Shown);
    frames[i] = opened.frame;
    ids[i] = opened.id;
    EXPECT_EQ(ids[i], i + 1);
    EXPECT_TRUE(frames[i] != nullptr);
    if (frames[i] == nullptr) continue;
    wchar_t caption[64] = {};
    GetWindowTextW(frames[i], caption, 64);
    EXPECT_TRUE(std::wstring(caption) == titles[i]);
    EXPECT_EQ(ClassOf(frames[i]), kFloatClass);
    EXPECT_TRUE(HasStyle(frames[i], GWL_STYLE, WS_OVERLAPPEDWINDOW));
    EXPECT_TRUE(HasStyle(frames[i], GWL_EXSTYLE, WS_EX_APPWINDOW));
    EXPECT_TRUE(IsWindowVisible(frames[i]));

    HWND content = ContentWindowOf(frames[i]);
    EXPECT_NE(content, nullptr);
    EXPECT_EQ(ClassOf(content), kContentClass);
    EXPECT_TRUE(GetParent(content) == frames[i]);
    EXPECT_TRUE(HasStyle(content, GWL_STYLE, WS_CHILD | WS_VISIBLE));
    RECT contentRect{};
    GetWindowRect(content, &contentRect);
    POINT origin{0, 0};
    ClientToScreen(frames[i], &origin);
    const Size client = ClientSize(frames[i]);
    EXPECT_EQ(contentRect.left, origin.x);
    EXPECT_EQ(contentRect.top, origin.y);
    EXPECT_EQ(contentRect.right - contentRect.left, client.width);
    EXPECT_EQ(contentRect.bottom - contentRect.top, client.height);

    // The size read back is the measured client area, not the requested outer size.
    EXPECT_TRUE(lab::WaitUntil([&] { return WindowSize(ids[i]) == client; }, 2000));
    EXPECT_TRUE(client.width > 0 && client.width <= sizes[i][0]);

    HMENU menu = GetSystemMenu(frames[i], FALSE);
    EXPECT_NE(menu, nullptr);
    wchar_t item[32] = {};
    GetMenuStringW(menu, kAlwaysOnTopCommand, item, 32, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(item), L"Always on Top");
    EXPECT_EQ(GetMenuState(menu, kAlwaysOnTopCommand, MF_BYCOMMAND) & MF_CHECKED, 0u);
  }
  // Each window has its own thread.
  if (frames[0] && frames[1]) {
    EXPECT_NE(GetWindowThreadProcessId(frames[0], nullptr), GetWindowThreadProcessId(frames[1], nullptr));
    EXPECT_NE(GetWindowThreadProcessId(frames[0], nullptr), GetCurrentThreadId());
  }
  for (int32_t id : ids) Orvik().destroyWindow(id);
  EXPECT_TRUE(FloatWindows().empty());
}

TEST(WindowCreation, TheMapSettingsOfTheFileAreReadableAsSoonAsTheCreationReturns) {
  WriteSettings("mapZoom=750.0\nfollowPlayer=1\nsyncRotation=1\nmapRotation=-30.25\n");
  const int32_t id = Orvik().createWindow(u"Orvik persisted", 400, 300);
  EXPECT_GT(id, 0);
  int32_t follow = -1, sync = -1;
  float rotation = 0, zoom = 0;
  Orvik().getPersistedState(id, &follow, &sync, &rotation, &zoom);
  EXPECT_EQ(follow, 1);
  EXPECT_EQ(sync, 1);
  EXPECT_EQ(rotation, -30.25f);
  EXPECT_EQ(zoom, 750.0f);
  Orvik().destroyWindow(id);
  ClearSettings();
}

struct PlacementCase {
  const char* name;
  std::string file;   // settings file text, empty for no file
  bool systemPlaces;  // the system's choice, which must not be the saved position
  RECT expected;      // the outer rectangle otherwise
};

RECT Sized(LONG x, LONG y, LONG width, LONG height) { return {x, y, x + width, y + height}; }

// The rule against the one monitor of the lab: a saved place whose caption is on the monitor stays,
// negative coordinates included; one on no monitor comes back into the work area, shrunk to fit.
TEST(WindowCreation, TheSettingsFilePlacesTheWindowOnTheMonitorsThatExistPositionsOffThemComeBack) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const POINT origin{0, 0};
  EXPECT_TRUE(GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT m = info.rcMonitor, work = info.rcWork;
  std::printf("  monitor (%ld,%ld)-(%ld,%ld), work area (%ld,%ld)-(%ld,%ld)\n", m.left, m.top, m.right, m.bottom,
              work.left, work.top, work.right, work.bottom);
  const LONG border = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  auto file = [](long x, long y, long w, long h) {
    return "windowX=" + std::to_string(x) + "\nwindowY=" + std::to_string(y) + "\nwindowWidth=" + std::to_string(w) +
           "\nwindowHeight=" + std::to_string(h) + "\n";
  };
  const LONG workW = work.right - work.left, workH = work.bottom - work.top;
  const PlacementCase cases[] = {
      {"on the monitor", file(100, 80, 640, 480), false, Sized(100, 80, 640, 480)},
      {"negative, the caption on the monitor", file(-100, 50, 640, 480), false, Sized(-100, 50, 640, 480)},
      {"older file closed maximised", file(-8, -8, 700, 500), false, Sized(-8, -8, 700, 500)},
      {"the caption's last pixel on the monitor", file(m.right - border - 1, 100, 640, 480), false,
       Sized(m.right - border - 1, 100, 640, 480)},
      {"the caption just past the monitor", file(m.right - border, 100, 640, 480), false,
       Sized(work.right - 640, 100, 640, 480)},
      {"far right of the monitor", file(5000, 100, 640, 480), false, Sized(work.right - 640, 100, 640, 480)},
      {"far left of the monitor", file(-3000, 100, 640, 480), false, Sized(work.left, 100, 640, 480)},
      {"far above the monitor", file(100, -3000, 640, 480), false, Sized(100, work.top, 640, 480)},
      {"far below the monitor", file(100, 5000, 640, 480), false, Sized(100, work.bottom - 480, 640, 480)},
      {"off the monitor and larger than it", file(3000, 100, workW + 500, workH + 300), false,
       Sized(work.left, work.top, workW, workH)},
      {"older file closed minimised", file(-32000, -32000, 160, 31), true, Sized(0, 0, 520, 380)},
      {"sizes of zero or less", file(300, 30, 0, -3), false, Sized(300, 30, 520, 380)},
      // The width loads as -2147483648: the requested width, at the saved place.
      {"width out of range", "windowX=50\nwindowY=60\nwindowWidth=1e20\nwindowHeight=420\n", false,
       Sized(50, 60, 520, 420)},
      {"a position that is no number", "windowX=nan\nwindowY=50\n", false, Sized(work.left, 50, 520, 380)},
      {"fractions truncate", "windowX=12.9\nwindowY=-0.5\n", false, Sized(12, 0, 520, 380)},
      {"no settings file", "", true, Sized(0, 0, 520, 380)},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) {
      WriteSettings(c.file);
    } else {
      ClearSettings();
    }
    OpenedWindow opened = OpenWindow(Orvik(), L"Orvik placement", 520, 380, OpenUntil::Shown);
    EXPECT_NE(opened.frame, nullptr);
    if (opened.frame == nullptr) continue;
    // Loading never writes the file: while the window is open it holds what the case wrote (or is
    // still absent); only the close saves.
    if (c.file.empty()) {
      EXPECT_FALSE(SettingsFileExists());
    } else {
      EXPECT_EQ(ReadSettings(), c.file);
    }
    const RECT rect = OuterRect(opened.frame);
    EXPECT_EQ(rect.right - rect.left, c.expected.right - c.expected.left);
    EXPECT_EQ(rect.bottom - rect.top, c.expected.bottom - c.expected.top);
    if (!c.systemPlaces) {
      EXPECT_EQ(rect.left, c.expected.left);
      EXPECT_EQ(rect.top, c.expected.top);
    } else {
      // The system's choice lies on the monitor.
      EXPECT_TRUE(rect.left >= m.left && rect.left < m.right && rect.top >= m.top && rect.top < m.bottom);
    }
    if (rect.left != c.expected.left || rect.top != c.expected.top) {
      std::printf("    opened at (%ld,%ld)-(%ld,%ld)\n", rect.left, rect.top, rect.right, rect.bottom);
    }
    Orvik().destroyWindow(opened.id);
  }
  ClearSettings();
  CloseAll();
}

// What the player sees of a float window short of its pixels: styles, sizes, caption, the content
// window and the system menu's item.
struct Appearance {
  LONG style = 0, exStyle = 0;
  Size outer, client;
  bool visible = false, contentFillsClient = false;
  std::wstring caption, menuItem;
  bool operator==(const Appearance& o) const {
    return style == o.style && exStyle == o.exStyle && outer == o.outer && client == o.client && visible == o.visible &&
           contentFillsClient == o.contentFillsClient && caption == o.caption && menuItem == o.menuItem;
  }
};

// Opens a window with no settings file, notes its appearance and closes it again.
bool OpenedAppearance(Appearance& seen) {
  ClearSettings();
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik themed", 400, 300, OpenUntil::Shown);
  if (opened.frame == nullptr) {
    Orvik().destroyWindow(opened.id);
    return false;
  }
  const RECT outer = OuterRect(opened.frame);
  seen.style = GetWindowLongW(opened.frame, GWL_STYLE);
  seen.exStyle = GetWindowLongW(opened.frame, GWL_EXSTYLE);
  seen.outer = {outer.right - outer.left, outer.bottom - outer.top};
  seen.client = ClientSize(opened.frame);
  seen.visible = IsWindowVisible(opened.frame) != FALSE;
  HWND content = ContentWindowOf(opened.frame);
  seen.contentFillsClient = content != nullptr && ClientSize(content) == seen.client;
  wchar_t text[64] = {};
  GetWindowTextW(opened.frame, text, 64);
  seen.caption = text;
  GetMenuStringW(GetSystemMenu(opened.frame, FALSE), kAlwaysOnTopCommand, text, 64, MF_BYCOMMAND);
  seen.menuItem = text;
  Orvik().destroyWindow(opened.id);
  ClearSettings();
  return true;
}

TEST(WindowCreation, AThemeLibraryAlreadyInTheProcessChangesNothingVisible) {
  // The dark-mode calls happen only when the process has the library: a window without it first.
  const bool loadedFromTheStart = GetModuleHandleW(L"uxtheme.dll") != nullptr;
  Appearance without, with;
  ASSERT_TRUE(OpenedAppearance(without));
  HMODULE theme = LoadLibraryW(L"uxtheme.dll");
  ASSERT_NE(theme, nullptr);
  ASSERT_TRUE(OpenedAppearance(with));
  FreeLibrary(theme);
  EXPECT_TRUE(with.visible && with.contentFillsClient);
  EXPECT_EQ(with, without);
  if (!(with == without)) {
    std::printf("  style %08lX / %08lX, ex-style %08lX / %08lX, outer %d x %d / %d x %d, client %d x %d / %d x %d\n",
                without.style, with.style, without.exStyle, with.exStyle, without.outer.width, without.outer.height,
                with.outer.width, with.outer.height, without.client.width, without.client.height, with.client.width,
                with.client.height);
  }
  EXPECT_TRUE(FloatWindows().empty());
  if (loadedFromTheStart) {
    GTEST_SKIP() << "uxtheme.dll was in the process from the start: no window without it to compare with";
  }
}

// Every switch, with its settings key (the record's field of the same name) and what its style says.
struct StartSwitch {
  orvik::WindowSwitch which;
  const char* key;
};
constexpr StartSwitch kStartSwitches[] = {
#define ORVIK_START_SWITCH_ROW(name, command, label, field) {orvik::WindowSwitch::name, #field},
    ORVIK_WINDOW_SWITCHES(ORVIK_START_SWITCH_ROW)
#undef ORVIK_START_SWITCH_ROW
};
constexpr size_t kSwitchCount = sizeof kStartSwitches / sizeof kStartSwitches[0];

bool StyleShows(HWND window, orvik::WindowSwitch which) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  switch (which) {
    case orvik::WindowSwitch::AlwaysOnTop:
      return (exStyle & WS_EX_TOPMOST) != 0;
    case orvik::WindowSwitch::KeepGameFocus:
      return (exStyle & WS_EX_NOACTIVATE) != 0;
    case orvik::WindowSwitch::Borderless:
      return (style & WS_CAPTION) != WS_CAPTION;
    case orvik::WindowSwitch::FullScreen:
      return (style & (WS_CAPTION | WS_THICKFRAME)) == 0;
    case orvik::WindowSwitch::ClickThrough:
      return (exStyle & WS_EX_TRANSPARENT) != 0;
  }
  return false;
}

bool Ticked(HWND window, orvik::WindowSwitch which) {
  return (GetMenuState(GetSystemMenu(window, FALSE), static_cast<UINT>(which), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// The window opens with each switch the file names, its style and its tick: none, all, each alone.
TEST(WindowCreation, EachSwitchOfTheFileOpensWithItsStyleAndItsTick) {
  using orvik::WindowSwitch;
  std::vector<unsigned> rows = {0u, (1u << kSwitchCount) - 1};  // bit i: the list's switch i is on
  for (size_t i = 0; i < kSwitchCount; ++i) rows.push_back(1u << i);
  for (const unsigned on : rows) {
    const auto isOn = [&](WindowSwitch which) {
      for (size_t i = 0; i < kSwitchCount; ++i) {
        if (kStartSwitches[i].which == which) return (on & (1u << i)) != 0;
      }
      return false;
    };
    std::string file;
    for (const StartSwitch& s : kStartSwitches) file += std::string(s.key) + (isOn(s.which) ? "=1\r\n" : "=0\r\n");
    SCOPED_TRACE(file);
    WriteSettings(file);
    const OpenedWindow opened = OpenWindow(Orvik(), L"Orvik start switches", 500, 360, OpenUntil::Shown);
    const int32_t id = opened.id;
    HWND frame = opened.frame;
    ASSERT_NE(frame, nullptr);
    for (const StartSwitch& s : kStartSwitches) {
      SCOPED_TRACE(s.key);
      EXPECT_EQ(Ticked(frame, s.which), isOn(s.which));
      EXPECT_EQ(Orvik().getWindowSwitch(id, static_cast<int32_t>(s.which)), isOn(s.which));
      // Full screen holds topmost and has no frame, whatever the other two say.
      const bool heldByFullScreen = s.which == WindowSwitch::AlwaysOnTop || s.which == WindowSwitch::Borderless;
      EXPECT_EQ(StyleShows(frame, s.which), isOn(s.which) || (heldByFullScreen && isOn(WindowSwitch::FullScreen)));
    }
    Orvik().destroyWindow(id);
    EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(frame); }, 3000));
  }
  ClearSettings();
}

TEST(WindowCreation, AWindowWhoseIdIsDestroyedAtOnceStillCloses) {
  ClearSettings();
  const int threads = ThreadCount();
  for (int i = 0; i < 5; ++i) {
    const int32_t id = Orvik().createWindow(u"Orvik quick", 300, 200);
    EXPECT_GT(id, 0);
    Orvik().destroyWindow(id);
    Orvik().destroyWindow(id);  // the second call does nothing
    EXPECT_EQ(WindowSize(id).width, 0);
  }
  EXPECT_TRUE(lab::WaitUntil([] { return FloatWindows().empty(); }, 3000));
  EXPECT_TRUE(lab::WaitUntil([&] { return ThreadCount() <= threads; }, 3000));
}

}  // namespace
