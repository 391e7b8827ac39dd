// Creating float windows through Orvik.dll: ids, caption, classes, styles, system menu, content window,
// the size read back, and where the window opens according to the settings file.
#include <windows.h>

#include <string>

#include "check.h"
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
TEST_CASE("windows get ids 1 and 2, their captions, both classes and a content window filling the client") {
  CHECK(Orvik().Complete());
  ClearSettings();
  const wchar_t* titles[] = {L"Orvik creation one", L"K\u00e4rt\u00e5 \u2014 \u5730\u56f3"};
  const int32_t sizes[][2] = {{640, 480}, {500, 360}};
  int32_t ids[2] = {};
  HWND frames[2] = {};
  for (int i = 0; i < 2; ++i) {
    frames[i] = OpenWindow(titles[i], sizes[i][0], sizes[i][1], &ids[i]);
    CHECK_EQ(ids[i], i + 1);
    CHECK(frames[i] != nullptr);
    if (frames[i] == nullptr) continue;
    wchar_t caption[64] = {};
    GetWindowTextW(frames[i], caption, 64);
    CHECK(std::wstring(caption) == titles[i]);
    CHECK(ClassOf(frames[i]) == kFloatClass);
    CHECK(HasStyle(frames[i], GWL_STYLE, WS_OVERLAPPEDWINDOW));
    CHECK(HasStyle(frames[i], GWL_EXSTYLE, WS_EX_APPWINDOW));
    CHECK(IsWindowVisible(frames[i]));

    HWND content = ContentOf(frames[i]);
    CHECK(content != nullptr);
    CHECK(ClassOf(content) == kContentClass);
    CHECK(GetParent(content) == frames[i]);
    CHECK(HasStyle(content, GWL_STYLE, WS_CHILD | WS_VISIBLE));
    RECT contentRect{};
    GetWindowRect(content, &contentRect);
    POINT origin{0, 0};
    ClientToScreen(frames[i], &origin);
    const Size client = ClientSize(frames[i]);
    CHECK_EQ(contentRect.left, origin.x);
    CHECK_EQ(contentRect.top, origin.y);
    CHECK_EQ(contentRect.right - contentRect.left, client.width);
    CHECK_EQ(contentRect.bottom - contentRect.top, client.height);

    // The size read back is the measured client area, not the requested outer size.
    CHECK(lab::WaitUntil([&] { return WindowSize(ids[i]) == client; }, 2000));
    CHECK(client.width > 0 && client.width <= sizes[i][0]);

    HMENU menu = GetSystemMenu(frames[i], FALSE);
    CHECK(menu != nullptr);
    wchar_t item[32] = {};
    GetMenuStringW(menu, kAlwaysOnTopCommand, item, 32, MF_BYCOMMAND);
    CHECK(std::wstring(item) == L"Always on Top");
    CHECK_EQ(GetMenuState(menu, kAlwaysOnTopCommand, MF_BYCOMMAND) & MF_CHECKED, 0u);
  }
  // Each window has its own thread.
  if (frames[0] && frames[1]) {
    CHECK(GetWindowThreadProcessId(frames[0], nullptr) != GetWindowThreadProcessId(frames[1], nullptr));
    CHECK(GetWindowThreadProcessId(frames[0], nullptr) != GetCurrentThreadId());
  }
  for (int32_t id : ids) Orvik().destroyWindow(id);
  CHECK(FloatWindows().empty());
}

TEST_CASE("the map settings of the file are readable as soon as the creation returns") {
  WriteSettings("mapZoom=750.0\nfollowPlayer=1\nsyncRotation=1\nmapRotation=-30.25\n");
  const int32_t id = Orvik().createWindow(u"Orvik persisted", 400, 300);
  CHECK(id > 0);
  int32_t follow = -1, sync = -1;
  float rotation = 0, zoom = 0;
  Orvik().getPersistedState(id, &follow, &sync, &rotation, &zoom);
  CHECK_EQ(follow, 1);
  CHECK_EQ(sync, 1);
  CHECK_EQ(rotation, -30.25f);
  CHECK_EQ(zoom, 750.0f);
  Orvik().destroyWindow(id);
  ClearSettings();
}

struct PlacementCase {
  const char* name;
  const char* file;      // settings file text, null for no file
  int expectX, expectY;  // -1: the system's choice (must not be the saved one)
  int savedX, savedY;    // the rejected position, for the check above
  int expectWidth, expectHeight;
};

TEST_CASE("the settings file places the window; unreachable positions go to the system, sizes stay") {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  auto file = [](int x, int y, int w, int h) {
    return "windowX=" + std::to_string(x) + "\nwindowY=" + std::to_string(y) + "\nwindowWidth=" +
           std::to_string(w) + "\nwindowHeight=" + std::to_string(h) + "\n";
  };
  const int right = vx + vw - 200, bottom = vy + vh - 50;
  const std::string texts[] = {
      file(vx + 100, vy + 80, 640, 480),  // 0 valid
      file(right, vy + 10, 640, 480),     // 1 left edge exactly vw - 200 right of vx
      file(right + 1, vy + 10, 640, 480), // 2 one pixel further
      file(vx, vy + 10, 200, 480),        // 3 right edge exactly 200 right of vx
      file(vx, vy + 10, 199, 480),        // 4 one pixel short
      file(vx + 100, bottom, 640, 480),   // 5 top edge exactly vh - 50 below vy
      file(vx + 100, bottom + 1, 640, 480),
      file(vx + 100, vy - 1, 640, 480),   // 7 above the virtual screen
      file(-8, -8, 700, 500),             // 8 closed maximised: no saved position, saved size
      file(vx + 300, vy + 30, 0, -3),     // 9 no usable size: the requested one
      "windowX=50\nwindowY=60\nwindowWidth=1e20\nwindowHeight=420\n",  // 10 width out of range
      "windowX=12.9\nwindowY=-0.5\n",     // 11 truncated: 12 and 0
  };
  const PlacementCase cases[] = {
      {"valid position", texts[0].c_str(), vx + 100, vy + 80, 0, 0, 640, 480},
      {"left edge at the limit", texts[1].c_str(), right, vy + 10, 0, 0, 640, 480},
      {"left edge past the limit", texts[2].c_str(), -1, -1, right + 1, vy + 10, 640, 480},
      {"right edge at the limit", texts[3].c_str(), vx, vy + 10, 0, 0, 200, 480},
      {"right edge short of the limit", texts[4].c_str(), -1, -1, vx, vy + 10, 199, 480},
      {"top edge at the limit", texts[5].c_str(), vx + 100, bottom, 0, 0, 640, 480},
      {"top edge past the limit", texts[6].c_str(), -1, -1, vx + 100, bottom + 1, 640, 480},
      {"top edge above the screen", texts[7].c_str(), -1, -1, vx + 100, vy - 1, 640, 480},
      {"negative x: no saved position", texts[8].c_str(), -1, -1, -8, -8, 700, 500},
      {"sizes of zero or less", texts[9].c_str(), vx + 300, vy + 30, 0, 0, 520, 380},
      // The width loads as -2147483648: the position cannot be checked against it and is dropped.
      {"width out of range", texts[10].c_str(), -1, -1, 50, 60, 520, 420},
      {"fractions truncate", texts[11].c_str(), 12, 0, 0, 0, 520, 380},
      {"no settings file", nullptr, -1, -1, -10000, -10000, 520, 380},
  };
  for (const PlacementCase& c : cases) {
    std::printf("  case: %s\n", c.name);
    if (c.file != nullptr) {
      WriteSettings(c.file);
    } else {
      ClearSettings();
    }
    int32_t id = 0;
    HWND frame = OpenWindow(L"Orvik placement", 520, 380, &id);
    CHECK(frame != nullptr);
    if (frame == nullptr) continue;
    const RECT rect = OuterRect(frame);
    CHECK_EQ(rect.right - rect.left, c.expectWidth);
    CHECK_EQ(rect.bottom - rect.top, c.expectHeight);
    if (c.expectX >= 0) {
      CHECK_EQ(rect.left, c.expectX);
      CHECK_EQ(rect.top, c.expectY);
    } else {
      CHECK(!(rect.left == c.savedX && rect.top == c.savedY));
      // The system's choice lies on the screen.
      CHECK(rect.left >= vx && rect.left < vx + vw && rect.top >= vy && rect.top < vy + vh);
    }
    Orvik().destroyWindow(id);
  }
  // Loading never writes the file.
  ClearSettings();
  CloseAll();
}

TEST_CASE("a theme library already in the process changes nothing visible") {
  ClearSettings();
  HMODULE theme = LoadLibraryW(L"uxtheme.dll");
  int32_t id = 0;
  HWND frame = OpenWindow(L"Orvik themed", 400, 300, &id);
  CHECK(frame != nullptr);
  CHECK(frame && ContentOf(frame) != nullptr);
  CHECK(frame && IsWindowVisible(frame));
  Orvik().destroyWindow(id);
  CHECK(FloatWindows().empty());
  if (theme) FreeLibrary(theme);
}

TEST_CASE("a window whose id is destroyed at once still closes") {
  ClearSettings();
  const int threads = ThreadCount();
  for (int i = 0; i < 5; ++i) {
    const int32_t id = Orvik().createWindow(u"Orvik quick", 300, 200);
    CHECK(id > 0);
    Orvik().destroyWindow(id);
    Orvik().destroyWindow(id);  // the second call does nothing
    CHECK_EQ(WindowSize(id).width, 0);
  }
  CHECK(lab::WaitUntil([] { return FloatWindows().empty(); }, 3000));
  CHECK(lab::WaitUntil([&] { return ThreadCount() <= threads; }, 3000));
}

}  // namespace

CHECK_MAIN()
