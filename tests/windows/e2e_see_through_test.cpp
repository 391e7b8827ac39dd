// The map as a see-through HUD over the game, under a window manager with the real pointer and keys:
// opacity from the settings file and as the menu asks for it (the layered alpha the window reports and
// the X property Wine sets for it), click-through (the window beneath is the one under the pointer and
// a real click lands there, the game gets nothing), the hotkeys pressed while the game keeps the
// keyboard, a hotkey another registration holds, and the game's switch exports.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "debug_output.h"
#include "e2e_fixture.h"
#include "game_window.h"

using namespace e2e;
using debug_output::CaughtDebugOutput;
using debug_output::Output;

namespace {

// The game's window lies under the Orvik window's left part: a point there is the map's and the game's.
const RECT kGameWindow{20, 40, 500, 500};
constexpr char kPlacement[] = "windowX=300\r\nwindowY=60\r\nwindowWidth=700\r\nwindowHeight=500\r\n";
const std::string kTitle = "Ostvale Railway - Orvik demo";

constexpr int32_t kAlwaysOnTop = 9001, kBorderless = 9003, kFullScreen = 9004, kClickThrough = 9005, kShown = 9006;

struct Scene {
  explicit Scene(const std::string& lines) : written((fixture::WriteSettings(kPlacement + lines), true)) {}
  bool Ready() const { return game.Handle() != nullptr && session.Ready(); }
  bool written;  // before the Orvik window opens
  orvik::host::GameWindow game{L"Stand-in game", kGameWindow};
  Session session;
};

const orvik::host::PluginApi& Api() { return Engine().Api(); }

BYTE LayeredAlphaOf(HWND frame) {
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!GetLayeredWindowAttributes(frame, nullptr, &alpha, &flags) || (flags & LWA_ALPHA) == 0) return 0;
  return alpha;
}
bool IsLayered(HWND frame) { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

// The top-level window the system finds under a screen point.
HWND TopLevelAt(POINT at) { return GetAncestor(WindowFromPoint(at), GA_ROOT); }

bool ClickGame(orvik::host::GameWindow& game, POINT at) {
  return Click(at) && lab::WaitUntil([&] { return game.IsForeground(); }, 3000);
}

// A key combination through X, which reaches the window with the keyboard (the game's) first.
bool PressKeys(const char* keys) { return Pointer("key %s", keys); }

bool GameGetsKey(orvik::host::GameWindow& game, const char* key, UINT virtualKey) {
  const size_t before = game.Keys().size();
  if (!PressKeys(key)) return false;
  return lab::WaitUntil(
      [&] {
        const std::vector<UINT> keys = game.Keys();
        return std::find(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end(), virtualKey) != keys.end();
      },
      3000);
}

std::wstring SystemMenuText(HWND frame, UINT command) {
  wchar_t text[128] = {};
  GetMenuStringW(GetSystemMenu(frame, FALSE), command, text, 128, MF_BYCOMMAND);
  return text;
}

}  // namespace

// opacity from the settings file and as the menu asks for it: the layered alpha and Wine's X property
TEST(E2eSeeThrough, OpacityFromTheFileAndTheMenuIsTheWindowsLayeredAlpha) {
  Scene scene("opacity=60\r\n");
  ASSERT_TRUE(scene.Ready());
  const HWND frame = scene.session.Frame();
  EXPECT_TRUE(IsLayered(frame));
  EXPECT_EQ(LayeredAlphaOf(frame), 153);
  // Wine hands the alpha to the X server as the window's opacity property (0xFFFFFFFF is opaque).
  const std::string property = lab::XOpacityOf(kTitle);
  std::printf("  X opacity property at 60 %%: %s\n", property.c_str());
  EXPECT_EQ(property, std::to_string(153u * 0x01010101u));
  // "Window > Opacity > 20" in the overlay's settings menu, with the real pointer ("Window" is the
  // row before the remote view's, "Opacity" the submenu's first, 20 its last).
  Menu popup, window, opacity;
  ASSERT_TRUE(OpenSettings(scene.session, popup));
  ASSERT_TRUE(OpenSubmenu(scene.session, popup, kWindowMenuRow, window));
  ASSERT_TRUE(OpenSubmenu(scene.session, window, 0, opacity));
  ASSERT_EQ(opacity.rows.size(), size_t{5});
  const POINT twenty = opacity.Row(4);
  EXPECT_TRUE(scene.session.Press(scene.session.Screen(twenty.x, twenty.y)));
  EXPECT_TRUE(lab::WaitUntil([&] { return LayeredAlphaOf(frame) == 51; }, 3000));
  PostMessageW(frame, orvik::kSetOpacityMessage, 100, 0);
  // Full opacity without click-through is the window as it always was: not layered at all.
  EXPECT_TRUE(lab::WaitUntil([&] { return !IsLayered(frame); }, 3000));
  EXPECT_TRUE(scene.session.Frames(5));  // and the map goes on being shown
  SendMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_NE(fixture::ReadSettings().find("opacity=100\r\n"), std::string::npos);
}

// click-through: the window beneath is the one under the pointer, a real click lands there, and
// the game gets no records from the window
TEST(E2eSeeThrough, ClickThroughLetsARealClickReachTheWindowBeneath) {
  Scene scene("");
  ASSERT_TRUE(scene.Ready());
  Session& session = scene.session;
  const HWND frame = session.Frame();
  const int32_t id = session.Game().Id();
  const POINT over = session.Screen(100, 150);  // on the map, over the game's window
  ASSERT_TRUE(PtInRect(&kGameWindow, over));
  Api().setWindowSwitch(id, kAlwaysOnTop, true);
  EXPECT_EQ(TopLevelAt(over), frame);

  // Off, the click is the map's: the game gets its records.
  session.Game().ClearReceived();
  EXPECT_TRUE(session.Press(over));
  EXPECT_TRUE(session.WaitFor([](const GameSnapshot& s) { return MouseRecords(s.received) > 0; }, 3000));

  Api().setWindowSwitch(id, kClickThrough, true);
  EXPECT_TRUE(Api().getWindowSwitch(id, kClickThrough));
  EXPECT_TRUE(IsLayered(frame));
  EXPECT_EQ(LayeredAlphaOf(frame), 255);  // layered for the hit test only: at full opacity, opaque
  EXPECT_EQ(TopLevelAt(over), scene.game.Handle());
  session.Game().ClearReceived();
  const size_t clicksBefore = scene.game.Clicks().size();
  EXPECT_TRUE(session.Press(over));
  EXPECT_TRUE(lab::WaitUntil([&] { return scene.game.Clicks().size() > clicksBefore; }, 3000));
  EXPECT_TRUE(lab::HoldsFor([&] { return MouseRecords(session.Snap().received) == 0; }, 3000));
  EXPECT_NE(GetForegroundWindow(), frame);

  Api().setWindowSwitch(id, kClickThrough, false);
  EXPECT_FALSE(Api().getWindowSwitch(id, kClickThrough));
  EXPECT_FALSE(IsLayered(frame));
  EXPECT_EQ(TopLevelAt(over), frame);
}

// each hotkey pressed through X while the game keeps the keyboard, which it still has afterwards
TEST(E2eSeeThrough, HotkeysActWhileTheGameKeepsTheKeyboard) {
  Scene scene("hotkeyShowMap=Ctrl+Shift+F7\r\nhotkeyFullScreen=ctrl + shift + f6\r\n");
  ASSERT_TRUE(scene.Ready());
  Session& session = scene.session;
  orvik::host::GameWindow& game = scene.game;
  const HWND frame = session.Frame();
  const int32_t id = session.Game().Id();
  EXPECT_NE(SystemMenuText(frame, kClickThrough).find(L"Ctrl+Shift+F8"), std::wstring::npos);
  EXPECT_TRUE(ClickGame(game, POINT{60, 300}));  // left of the Orvik window

  EXPECT_TRUE(PressKeys("ctrl+shift+F8"));
  EXPECT_TRUE(lab::WaitUntil([&] { return Api().getWindowSwitch(id, kClickThrough); }, 3000));
  EXPECT_TRUE(game.IsForeground());
  EXPECT_TRUE(PressKeys("ctrl+shift+F8"));
  EXPECT_TRUE(lab::WaitUntil([&] { return !Api().getWindowSwitch(id, kClickThrough); }, 3000));

  EXPECT_TRUE(PressKeys("ctrl+shift+F7"));
  EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindowVisible(frame); }, 3000));
  EXPECT_FALSE(Api().getWindowSwitch(id, kShown));
  EXPECT_TRUE(Api().isWindowOpen(id));
  int32_t width = -1, height = -1;
  Api().getWindowSize(id, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(Api().isFrameDue(id));
  RECT hidden{};
  GetWindowRect(frame, &hidden);
  EXPECT_TRUE(PressKeys("ctrl+shift+F7"));
  EXPECT_TRUE(lab::WaitUntil([&] { return IsWindowVisible(frame); }, 3000));
  RECT shownAgain{};
  GetWindowRect(frame, &shownAgain);
  EXPECT_TRUE(EqualRect(&hidden, &shownAgain));
  EXPECT_TRUE(session.Frames(5));

  // Full Screen acts on the window the pointer was last over.
  EXPECT_TRUE(MoveTo(session.Screen(400, 200)));
  EXPECT_TRUE(MoveTo(POINT{60, 300}));
  EXPECT_TRUE(PressKeys("ctrl+shift+F6"));
  EXPECT_TRUE(lab::WaitUntil([&] { return Api().getWindowSwitch(id, kFullScreen); }, 3000));
  EXPECT_TRUE(PressKeys("ctrl+shift+F6"));
  EXPECT_TRUE(lab::WaitUntil([&] { return !Api().getWindowSwitch(id, kFullScreen); }, 3000));

  EXPECT_TRUE(game.IsForeground());
  EXPECT_TRUE(GameGetsKey(game, "a", 'A'));
}

// a combination already registered elsewhere is said once, shown as not available, and click-through
// cannot be turned on from the menu without it; the game still can
TEST(E2eSeeThrough, AHotkeyHeldElsewhereIsSaidShownAsNotAvailableAndKeepsClickThroughOff) {
  // Registered before the window opens, by this program's own thread: the wineserver refuses the
  // second registration of a combination as Windows does, whichever program asks.
  ASSERT_TRUE(RegisterHotKey(nullptr, 0x51, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_F9));
  CaughtDebugOutput caught;
  {
    Scene scene("hotkeyClickThrough=Ctrl+Shift+F9\r\nclickThrough=1\r\n");
    ASSERT_TRUE(scene.Ready());
    const HWND frame = scene.session.Frame();
    const int32_t id = scene.session.Game().Id();
    EXPECT_FALSE(Api().getWindowSwitch(id, kClickThrough));  // no way back: the start leaves it off
    EXPECT_NE(SystemMenuText(frame, kClickThrough).find(L"not available"), std::wstring::npos);
    SendMessageW(frame, WM_SYSCOMMAND, kClickThrough, 0);
    EXPECT_FALSE(Api().getWindowSwitch(id, kClickThrough));
    Api().setWindowSwitch(id, kClickThrough, true);
    EXPECT_TRUE(Api().getWindowSwitch(id, kClickThrough));
    SendMessageW(frame, WM_SYSCOMMAND, kClickThrough, 0);  // off is always allowed
    EXPECT_FALSE(Api().getWindowSwitch(id, kClickThrough));
  }
  UnregisterHotKey(nullptr, 0x51);
  std::lock_guard<std::mutex> lock(Output().mutex);
  const auto said = std::count_if(Output().wide.begin(), Output().wide.end(), [](const std::string& line) {
    return line.find("Ctrl+Shift+F9") != std::string::npos && line.find("not available") != std::string::npos;
  });
  EXPECT_EQ(said, 1);
}

// the switch exports act as the menu does, and a read right after a set sees the new value
TEST(E2eSeeThrough, TheSwitchExportsActOnTheWindowAndReadBackAtOnce) {
  Scene scene("");
  ASSERT_TRUE(scene.Ready());
  const HWND frame = scene.session.Frame();
  const int32_t id = scene.session.Game().Id();
  const struct {
    int32_t which;
    std::function<bool()> windowSays;
  } cases[] = {
      {kAlwaysOnTop, [&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }},
      {kBorderless, [&] { return (GetWindowLongW(frame, GWL_STYLE) & WS_CAPTION) != WS_CAPTION; }},
      {kFullScreen, [&] { return (GetWindowLongW(frame, GWL_STYLE) & WS_THICKFRAME) == 0; }},
      {kClickThrough, [&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }},
      {kShown, [&] { return IsWindowVisible(frame) != FALSE; }},
  };
  for (const auto& c : cases) {
    const bool initially = Api().getWindowSwitch(id, c.which);
    for (const bool on : {!initially, initially}) {
      Api().setWindowSwitch(id, c.which, on);
      EXPECT_EQ(Api().getWindowSwitch(id, c.which), on) << c.which;
      EXPECT_EQ(c.windowSays(), on) << c.which;
    }
  }
  for (const int32_t which : {0, 9000, 9007}) {
    Api().setWindowSwitch(id, which, true);
    EXPECT_FALSE(Api().getWindowSwitch(id, which)) << which;
  }
  Api().setWindowSwitch(id + 1000, kAlwaysOnTop, true);
  EXPECT_FALSE(Api().getWindowSwitch(id + 1000, kAlwaysOnTop));
  EXPECT_TRUE(scene.session.Frames(5));
}
