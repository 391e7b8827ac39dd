// The overlay at the window's DPI on the screen, each case in a game process of its own started with
// the prefix's DPI (LogPixels) set for it: a system-aware game at 96, 120, 144 and 192 DPI, a game
// that is not DPI aware, and a per-monitor-aware one sent the message of a move to another monitor.
//
// Wine's one monitor keeps 96 DPI whatever the prefix says, and it shows a system-aware window as
// Windows shows one on a monitor of another DPI than the system's: scaled by monitor DPI / system
// DPI. The window's client area of w x h (its own pixels) covers w x h x 96 / DPI on the screen, so
// the screen is read where the window really is, and every length read there is turned back into
// the window's pixels.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compositor_fixture.h"

using namespace fixture;

namespace {

constexpr uint32_t kMap = 0x3C6E46;
constexpr uint32_t kToolbarBg = 0x1F1F1F;
constexpr DWORD kScreenDpi = 96;  // Wine's monitor

// The overlay's sizes in the window's pixels at each DPI: toolbar height, compass size, the gaps
// beside the compass, and the radius of the disc's dark fill inside its lighter rim (38 - 1.5 / 2 at
// 96 DPI).
struct Expected {
  int dpi;
  int toolbar, compass, gap;
  double disc;
};
const Expected kExpected[] = {
    {96, 22, 92, 10, 37.25}, {120, 29, 116, 13, 46.5625}, {144, 33, 138, 15, 55.875}, {192, 44, 184, 20, 74.5}};
const Expected* ExpectedAt(int dpi) {
  for (const Expected& e : kExpected) {
    if (e.dpi == dpi) return &e;
  }
  return nullptr;
}

template <typename F>
F User32(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
using DpiContext = HANDLE;
const DpiContext kSystemAware = reinterpret_cast<DpiContext>(-2);
const DpiContext kPerMonitorAware = reinterpret_cast<DpiContext>(-4);

UINT DpiOf(HWND window) {
  auto get = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  return get != nullptr ? get(window) : 96;
}

// Where the client area is on the screen, in the screen's pixels, and how large it is there.
RECT ScreenRectOfClient(HWND content, int dpi) {
  auto setThread = User32<DpiContext(WINAPI*)(DpiContext)>("SetThreadDpiAwarenessContext");
  DpiContext before = setThread != nullptr ? setThread(kPerMonitorAware) : nullptr;
  POINT origin{0, 0};
  ClientToScreen(content, &origin);
  if (setThread != nullptr) setThread(before);
  RECT client{};
  GetClientRect(content, &client);
  const LONG w = MulDiv(client.right, kScreenDpi, dpi), h = MulDiv(client.bottom, kScreenDpi, dpi);
  return RECT{origin.x, origin.y, origin.x + w, origin.y + h};
}

struct Measured {
  double mapShare = 0;   // of the sample points above the toolbar, away from the compass
  double toolbar = 0;    // height, window pixels
  double discWidth = 0;  // window pixels
  double discCentreX = 0, discCentreY = 0;
};

// Reads the overlay off the screen; lengths in the window's pixels at `dpi`.
Measured Measure(const PluginWindow& window, int dpi, const Expected& e) {
  Measured m;
  const RECT screen = ScreenRectOfClient(window.content, dpi);
  lab::Image shot;
  if (!lab::Screenshot(screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, shot)) return m;
  const double toWindow = static_cast<double>(dpi) / kScreenDpi;
  const int w = shot.width, h = shot.height;

  // Up from the bottom edge, between the status line's text and the buttons.
  int rows = 0;
  while (rows < h && lab::ColourNear(shot.At(w * 3 / 5, h - 1 - rows), kToolbarBg, 6)) ++rows;
  m.toolbar = rows * toWindow;

  // The map above the toolbar, left of the compass's column.
  const int mapBottom = h - static_cast<int>(std::ceil((e.toolbar + 2) / toWindow));
  const int mapRight = w - static_cast<int>(std::ceil((e.compass + e.gap + 2) / toWindow));
  int fair = 0, showing = 0;
  for (int y = 2; y < mapBottom; y += 9) {
    for (int x = 2; x < mapRight; x += 9) {
      ++fair;
      showing += lab::ColourNear(shot.At(x, y), kMap, 8);
    }
  }
  m.mapShare = fair > 0 ? double(showing) / fair : 0;

  // The disc: darker than the map in every channel, right of the map's part, above the toolbar (with
  // a row to spare for the scaling's blend of the two), two pixels in from the edges, where the
  // scaled window's frame may show.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 2; y < mapBottom; ++y) {
    for (int x = w / 2; x < w - 2; ++x) {
      const uint32_t c = shot.At(x, y);
      if (((c >> 16) & 0xFF) < 50 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 50) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  if (right >= left) {
    m.discWidth = (right - left + 1) * toWindow;
    m.discCentreX = (left + right + 1) / 2.0 * toWindow;
    m.discCentreY = (top + bottom + 1) / 2.0 * toWindow;
  }
  std::printf("    screen %ldx%ld: map %.0f%%, toolbar %.1f, disc %.1f wide at (%.1f, %.1f) (window pixels)\n",
              screen.right - screen.left, screen.bottom - screen.top, m.mapShare * 100, m.toolbar, m.discWidth,
              m.discCentreX, m.discCentreY);
  return m;
}

// The overlay stands as the window's DPI says: `dpi` in window pixels of a client area `client`.
void CheckOverlay(const Measured& m, SIZE client, const Expected& e, int dpi) {
  const double pixel = static_cast<double>(dpi) / kScreenDpi;  // one screen pixel, in window pixels
  EXPECT_GT(m.mapShare, 0.99);
  EXPECT_NEAR(m.toolbar, e.toolbar, 1.5 * pixel);
  EXPECT_NEAR(m.discWidth, 2 * e.disc, 2 * pixel);
  EXPECT_NEAR(m.discCentreX, client.cx - e.gap - e.compass / 2.0, 1.5 * pixel);
  EXPECT_NEAR(m.discCentreY, client.cy - e.toolbar - e.gap - e.compass / 2.0, 1.5 * pixel);
}

PluginWindow OpenMap() {
  ForgetSavedPlacement();
  PluginWindow window = OpenWindow(Host().Api(), L"Orvik at a DPI", 600, 440, OpenUntil::SizeReported);
  if (!window.Valid()) return window;
  static ComPtr<ID3D11Texture2D> map = SolidTexture(Host(), kMap);
  Host().Api().setFrameTexture(window.id, map.Get(), 0, 0, 1, 1);
  return window;
}
void ShowFrames(const PluginWindow& window) {
  for (int i = 0; i < 3; ++i) {
    Host().RenderEvents(window.id, 2);
    lab::PumpMessages(150);
  }
}
SIZE ClientOf(const PluginWindow& window) {
  int32_t w = 0, h = 0;
  Host().Api().getWindowSize(window.id, &w, &h);
  return SIZE{w, h};
}

// --- the game processes ------------------------------------------------------------------------------

int SystemAwareGame(int dpi) {
  auto set = User32<BOOL(WINAPI*)(DpiContext)>("SetProcessDpiAwarenessContext");
  EXPECT_TRUE(set != nullptr && set(kSystemAware));
  const Expected* e = ExpectedAt(dpi);
  PluginWindow window = OpenMap();
  EXPECT_TRUE(window.Valid() && e != nullptr);
  if (!window.Valid() || e == nullptr) return 1;
  EXPECT_EQ(DpiOf(window.frame), UINT(dpi));
  ShowFrames(window);
  CheckOverlay(Measure(window, dpi, *e), ClientOf(window), *e, dpi);
  // The reading that made the map seem to fill only part of the window: the screen taken at the
  // window's own coordinates, which Wine shows at 96 / DPI of their size.
  lab::Image ownCoordinates;
  if (ShotOfClient(window, ownCoordinates)) {
    int mapRight = -1;
    for (int x = 0; x < ownCoordinates.width; ++x) {
      if (lab::ColourNear(ownCoordinates.At(x, 5), kMap, 8)) mapRight = x;
    }
    std::printf("    read at the window's own coordinates, the map seems to end at x %d of %d\n", mapRight,
                ownCoordinates.width);
  }
  Host().Api().destroyWindow(window.id);
  return 0;
}

int UnawareGame() {
  PluginWindow window = OpenMap();
  EXPECT_TRUE(window.Valid());
  if (!window.Valid()) return 1;
  EXPECT_EQ(DpiOf(window.frame), 96u);
  ShowFrames(window);
  CheckOverlay(Measure(window, 96, kExpected[0]), ClientOf(window), kExpected[0], 96);
  Host().Api().destroyWindow(window.id);
  return 0;
}

// Wine cannot move a window between monitors of different DPI; the message the system sends then is
// sent here as the system would, with the rectangle it suggests.
int PerMonitorAwareGame() {
  auto set = User32<BOOL(WINAPI*)(DpiContext)>("SetProcessDpiAwarenessContext");
  EXPECT_TRUE(set != nullptr && set(kPerMonitorAware));
  PluginWindow window = OpenMap();
  EXPECT_TRUE(window.Valid());
  if (!window.Valid()) return 1;
  ShowFrames(window);
  RECT before{};
  GetWindowRect(window.frame, &before);
  for (int dpi : {144, 96}) {
    RECT suggested = before;
    if (dpi != 96) {
      suggested.right = before.left + MulDiv(before.right - before.left, dpi, 96);
      suggested.bottom = before.top + MulDiv(before.bottom - before.top, dpi, 96);
    }
    SendMessageW(window.frame, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    GetWindowRect(window.frame, &now);
    std::printf("    moved to %d DPI: suggested (%ld,%ld)-(%ld,%ld), now (%ld,%ld)-(%ld,%ld)\n", dpi, suggested.left,
                suggested.top, suggested.right, suggested.bottom, now.left, now.top, now.right, now.bottom);
    EXPECT_TRUE(EqualRect(&now, &suggested));
    lab::WaitUntil(
        [&] {
          RECT client{};
          GetClientRect(window.content, &client);
          return ClientOf(window).cx == client.right && ClientOf(window).cy == client.bottom;
        },
        2000);
    ShowFrames(window);
    // The window's own DPI stays the monitor's, 96: its pixels are the screen's.
    const Expected& e = *ExpectedAt(dpi);
    CheckOverlay(Measure(window, 96, e), ClientOf(window), e, 96);
  }
  Host().Api().destroyWindow(window.id);
  return 0;
}

// --- the test program ----------------------------------------------------------------------------------

bool SetPrefixDpi(DWORD dpi) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool set =
      RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// Runs this program as a game process at the prefix's DPI; its exit code counts its failed checks.
int RunGame(DWORD prefixDpi, const std::string& game) {
  if (!SetPrefixDpi(prefixDpi)) return -1;
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --game " + std::wstring(game.begin(), game.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return -1;
  const bool ended = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
  DWORD code = 1;
  if (ended) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended ? static_cast<int>(code) : -2;
}

}  // namespace

TEST(DpiScreen, ASystemAwareGameAt96120144And192DPITheMapFillsTheWindowAndTheOverlayScalesWithIt) {
  for (const Expected& e : kExpected) {
    std::printf("  at %d DPI\n", e.dpi);
    std::fflush(stdout);
    EXPECT_EQ(RunGame(e.dpi, "system " + std::to_string(e.dpi)), 0);
  }
  SetPrefixDpi(96);
}

TEST(DpiScreen, AGameThatIsNotDPIAwareSeesTheOverlayOf96DPIAtAnyDPIOfTheSystem) {
  for (const Expected& e : kExpected) {
    std::printf("  at %d DPI\n", e.dpi);
    std::fflush(stdout);
    EXPECT_EQ(RunGame(e.dpi, "unaware"), 0);
  }
  SetPrefixDpi(96);
}

TEST(DpiScreen, MovedToAMonitorOfAnotherDPITheWindowTakesTheSuggestedRectangleAndTheOverlayTheNewScale) {
  EXPECT_EQ(RunGame(96, "permonitor"), 0);
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--game") {
    const std::string game = argv[2];
    int failures = 0;
    if (game == "system" && argc >= 4) {
      failures = SystemAwareGame(std::atoi(argv[3]));
    } else if (game == "unaware") {
      failures = UnawareGame();
    } else if (game == "permonitor") {
      failures = PerMonitorAwareGame();
    } else {
      return 1;
    }
    std::fflush(stdout);
    // The game's checks run outside any case: GoogleTest keeps their failures as the program's own.
    return failures + (::testing::UnitTest::GetInstance()->Failed() ? 1 : 0);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
