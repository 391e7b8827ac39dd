// "Keep Game Focus" as a player meets it under a window manager, with the real pointer and real keys:
// the stand-in game's own window stays the foreground window and keeps getting the keys through
// clicks, drags and wheel turns on the map, a drag of the Orvik window's title bar and menu choices;
// switched off, a click on the map takes the keyboard as any window would.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "e2e_fixture.h"
#include "game_window.h"

using namespace e2e;

namespace {

const RECT kGameWindow{20, 430, 400, 770};

// The window under test stands right of the game's, clear of it.
void PlaceOrvikWindow() {
  fixture::WriteSettings("windowX=440\r\nwindowY=40\r\nwindowWidth=800\r\nwindowHeight=560\r\n");
}

// The stand-in game's window and the demo game's Orvik window, which opens right of it, clear of it.
struct Scene {
  Scene() : placed((PlaceOrvikWindow(), true)) {}
  bool Ready() const { return game.Handle() != nullptr && session.Ready(); }
  bool placed;  // the saved placement is written before the Orvik window opens
  orvik::host::GameWindow game{L"Stand-in game", kGameWindow};
  Session session;
};

bool ClickGameWindow(orvik::host::GameWindow& game) {
  const POINT centre{(kGameWindow.left + kGameWindow.right) / 2, (kGameWindow.top + kGameWindow.bottom) / 2};
  return Click(centre) && lab::WaitUntil([&] { return game.IsForeground(); }, 3000);
}

// Sends one key with xdotool (to the X window with the keyboard) and waits for the game to get it.
::testing::AssertionResult GameGetsKey(orvik::host::GameWindow& game, const char* key, UINT virtualKey,
                                       DWORD ms = 3000) {
  const size_t before = game.Keys().size();
  if (!Pointer("key %s", key)) return ::testing::AssertionFailure() << "xdotool could not send " << key;
  return lab::WaitUntil(
      [&] {
        const std::vector<UINT> keys = game.Keys();
        return std::find(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end(), virtualKey) != keys.end();
      },
      ms);
}

void ReportForeground(const char* after, HWND frame, orvik::host::GameWindow& game) {
  const HWND foreground = GetForegroundWindow();
  std::printf("  after %s: foreground is %s\n", after,
              foreground == game.Handle() ? "the game's window"
              : foreground == frame       ? "the Orvik window"
                                          : "another");
}

// After `after`, the game's window is still the foreground window and still gets the keys.
void CheckGameKeepsKeyboard(const char* after, HWND frame, orvik::host::GameWindow& game, const char* key,
                            UINT virtualKey) {
  ReportForeground(after, frame, game);
  EXPECT_TRUE(game.IsForeground());
  EXPECT_TRUE(GameGetsKey(game, key, virtualKey));
}

// Opens the system menu as Alt+Space does and chooses "Always on Top" in it with the real pointer;
// false when the menu did not show.
bool ChooseAlwaysOnTopFromTheSystemMenu(HWND frame) {
  PostMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  HMENU menu = GetSystemMenu(frame, FALSE);
  const int count = GetMenuItemCount(menu);
  int index = -1;
  for (int i = 0; i < count; ++i) {
    if (GetMenuItemID(menu, i) == fixture::kAlwaysOnTopCommand) index = i;
  }
  RECT item{};
  if (index < 0 || !lab::WaitUntil(
                       [&] {
                         return FindWindowW(L"#32768", nullptr) != nullptr &&
                                GetMenuItemRect(frame, menu, static_cast<UINT>(index), &item) && item.right > item.left;
                       },
                       3000)) {
    return false;
  }
  lab::PumpMessages(200);
  return Click({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

}  // namespace

TEST(E2eFocus, ClicksDragsWheelATitleBarDragAndAnOverlayMenuChoiceLeaveTheGameTheKeyboard) {
  Scene scene;
  ASSERT_TRUE(scene.Ready());
  orvik::host::GameWindow& game = scene.game;
  Session& session = scene.session;
  const HWND frame = session.Frame();
  EXPECT_TRUE(ClickGameWindow(game));
  EXPECT_TRUE(GameGetsKey(game, "a", 'A'));

  EXPECT_TRUE(session.Press(session.Screen(200, 150)));
  CheckGameKeepsKeyboard("a click on the map", frame, game, "b", 'B');

  EXPECT_TRUE(session.Drag({session.Screen(200, 150), session.Screen(260, 190), session.Screen(320, 230)}));
  EXPECT_TRUE(MoveTo(session.Screen(300, 300)));
  EXPECT_TRUE(Pointer("sleep 0.1 click 4"));
  lab::PumpMessages(200);
  CheckGameKeepsKeyboard("a drag and a wheel notch on the map", frame, game, "c", 'C');

  // The title bar lies just above the client area, drawn by the window manager.
  RECT before{};
  GetWindowRect(frame, &before);
  const POINT title = session.Screen(200, -10);
  EXPECT_TRUE(
      Pointer("mousemove %ld %ld sleep 0.1 mousedown 1 sleep 0.2 mousemove %ld %ld sleep 0.1 mousemove %ld %ld "
              "sleep 0.3 mouseup 1",
              title.x, title.y, title.x + 30, title.y + 15, title.x + 60, title.y + 30));
  RECT after{};
  // (The window manager starts a move only past its drag threshold, so the window goes a little less far.)
  const ::testing::AssertionResult moved = lab::WaitUntil(
      [&] { return GetWindowRect(frame, &after) && after.left > before.left + 20 && after.top > before.top + 10; },
      3000);
  std::printf("  title-bar drag: (%ld,%ld) -> (%ld,%ld)\n", before.left, before.top, after.left, after.top);
  EXPECT_TRUE(moved);
  lab::PumpMessages(200);
  CheckGameKeepsKeyboard("a title-bar drag", frame, game, "d", 'D');

  // A choice in the overlay's settings menu.
  Menu popup;
  EXPECT_TRUE(OpenSettings(session, popup));
  EXPECT_GE(popup.rows.size(), 2);
  if (popup.rows.size() >= 2) {
    const POINT sync = popup.Row(1);
    EXPECT_TRUE(session.Press(session.Screen(sync.x, sync.y)));
    EXPECT_TRUE(session.WaitFor([](const GameSnapshot& s) { return s.syncRotation; }, 3000));
  }
  CheckGameKeepsKeyboard("a choice in the overlay's menu", frame, game, "e", 'E');
}

TEST(E2eFocus, AChoiceInTheOrvikWindowsSystemMenuLeavesTheGameTheKeyboard) {
  Scene scene;
  ASSERT_TRUE(scene.Ready());
  orvik::host::GameWindow& game = scene.game;
  Session& session = scene.session;
  const HWND frame = session.Frame();
  EXPECT_TRUE(ClickGameWindow(game));
  if (!ChooseAlwaysOnTopFromTheSystemMenu(frame)) {
    GTEST_SKIP() << "the system menu did not show under this window manager";
  }
  EXPECT_TRUE(lab::WaitUntil([&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }, 3000));
  lab::PumpMessages(200);
  CheckGameKeepsKeyboard("a choice in the system menu", frame, game, "f", 'F');
}

TEST(E2eFocus, SwitchedOffAClickOnTheMapTakesTheKeyboardSwitchedOnAgainItLeavesIt) {
  Scene scene;
  ASSERT_TRUE(scene.Ready());
  orvik::host::GameWindow& game = scene.game;
  Session& session = scene.session;
  const HWND frame = session.Frame();
  PostMessageW(frame, WM_SYSCOMMAND, fixture::kKeepGameFocusCommand, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0; }, 3000));
  EXPECT_TRUE(ClickGameWindow(game));
  EXPECT_TRUE(session.Press(session.Screen(200, 150)));
  EXPECT_TRUE(lab::WaitUntil([&] { return GetForegroundWindow() == frame; }, 3000));
  ReportForeground("a click on the map with the switch off", frame, game);
  EXPECT_FALSE(GameGetsKey(game, "g", 'G'));

  PostMessageW(frame, WM_SYSCOMMAND, fixture::kKeepGameFocusCommand, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0; }, 3000));
  EXPECT_TRUE(ClickGameWindow(game));
  EXPECT_TRUE(session.Press(session.Screen(200, 150)));
  lab::PumpMessages(300);
  CheckGameKeepsKeyboard("a click on the map with the switch on again", frame, game, "h", 'H');
}
