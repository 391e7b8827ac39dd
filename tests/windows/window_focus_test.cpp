// "Keep Game Focus": by default the float window takes no activation (its style, its answer to
// WM_MOUSEACTIVATE, its first showing and its topmost switch leave the game's window active), its
// system-menu item kKeepGameFocusCommand is ticked and switches that off and on live; the file keeps it.
#include <windows.h>

#include <string>

#include "game_window.h"
#include "gtest_windows.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

bool TakesNoActivation(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0; }
bool ItemChecked(HWND window) {
  return (GetMenuState(GetSystemMenu(window, FALSE), kKeepGameFocusCommand, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
// What the float window answers a click on its map (the content window asks its parent).
LRESULT MouseActivate(HWND frame) {
  return SendMessageW(ContentWindowOf(frame), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame),
                      MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
}

// The game's window, active before the float window opens.
orvik::host::GameWindow& Game() {
  static orvik::host::GameWindow game(L"Orvik focus game", RECT{20, 420, 420, 760});
  return game;
}
// How long an activation may take to arrive: the positive checks wait this long for one, and the
// checks that none comes watch the game's window for as long.
constexpr DWORD kActivationMs = 3000;
::testing::AssertionResult MakeGameForeground() {
  SetForegroundWindow(Game().Handle());
  return lab::WaitUntil([] { return Game().IsForeground(); }, kActivationMs);
}
bool GameStaysForeground() {
  return lab::HoldsFor([] { return Game().IsForeground(); }, kActivationMs);
}

}  // namespace

TEST(WindowFocus, ByDefaultTheWindowTakesNoActivationAndItsItemIsTickedAndOpeningItLeavesTheGameActive) {
  EXPECT_TRUE(Orvik().Complete());
  ClearSettings();
  EXPECT_NE(Game().Handle(), nullptr);
  EXPECT_TRUE(MakeGameForeground());
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik focus default", 500, 400, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  EXPECT_TRUE(TakesNoActivation(opened.frame));
  EXPECT_NE(GetWindowLongW(opened.frame, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);  // in the taskbar and Alt+Tab
  wchar_t item[32] = {};
  GetMenuStringW(GetSystemMenu(opened.frame, FALSE), kKeepGameFocusCommand, item, 32, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(item), L"Keep Game Focus");
  EXPECT_TRUE(ItemChecked(opened.frame));
  EXPECT_EQ(MouseActivate(opened.frame), LRESULT{MA_NOACTIVATE});
  EXPECT_TRUE(GameStaysForeground());

  // The topmost switch moves the window in the z-order only.
  SendMessageW(opened.frame, WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);
  EXPECT_NE(GetWindowLongW(opened.frame, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_TRUE(GameStaysForeground());
  SendMessageW(opened.frame, WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);

  Orvik().destroyWindow(opened.id);
  EXPECT_EQ(SettingsLine("keepGameFocus"), "keepGameFocus=1");
}

TEST(WindowFocus, TheItemSwitchesItOffAndOnLiveAndTheNextStartKeepsTheChoice) {
  ClearSettings();
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik focus switch", 500, 400, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  struct Expect {
    bool keeps;
    LRESULT answer;
  };
  // Off: a click activates the window as default processing does for a top-level window.
  const Expect afterEachChoice[] = {{false, MA_ACTIVATE}, {true, MA_NOACTIVATE}, {false, MA_ACTIVATE}};
  for (const Expect& expect : afterEachChoice) {
    SendMessageW(opened.frame, WM_SYSCOMMAND, kKeepGameFocusCommand, 0);
    EXPECT_EQ(TakesNoActivation(opened.frame), expect.keeps);
    EXPECT_EQ(ItemChecked(opened.frame), expect.keeps);
    EXPECT_EQ(MouseActivate(opened.frame), expect.answer);
  }
  Orvik().destroyWindow(opened.id);
  EXPECT_EQ(SettingsLine("keepGameFocus"), "keepGameFocus=0");

  // Off in the file: the window opens as any window does, and activates.
  EXPECT_TRUE(MakeGameForeground());
  opened = OpenWindow(Orvik(), L"Orvik focus switch", 500, 400, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  EXPECT_FALSE(TakesNoActivation(opened.frame));
  EXPECT_FALSE(ItemChecked(opened.frame));
  EXPECT_TRUE(lab::WaitUntil([&] { return GetForegroundWindow() == opened.frame; }, kActivationMs));
  Orvik().destroyWindow(opened.id);

  // A file from before the switch existed: on.
  WriteSettings("windowX=100\r\nwindowY=100\r\nmapZoom=250.0\r\n");
  EXPECT_TRUE(MakeGameForeground());
  opened = OpenWindow(Orvik(), L"Orvik focus older file", 500, 400, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  EXPECT_TRUE(TakesNoActivation(opened.frame));
  EXPECT_TRUE(ItemChecked(opened.frame));
  EXPECT_TRUE(GameStaysForeground());
  Orvik().destroyWindow(opened.id);
  ClearSettings();
}
