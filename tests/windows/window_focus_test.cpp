// "Keep Game Focus": by default the float window takes no activation (its style, its answer to
// WM_MOUSEACTIVATE, its first showing and its topmost switch leave the game's window active), its
// system-menu item kKeepGameFocusCommand is ticked and switches that off and on live; the file keeps it.
#include <windows.h>

#include <string>

#include "check.h"
#include "game_window.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

bool TakesNoActivation(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0; }
bool ItemChecked(HWND window) {
  return (GetMenuState(GetSystemMenu(window, FALSE), kKeepGameFocusCommand, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
// What the float window answers a click on its map (the content window asks its parent).
LRESULT MouseActivate(HWND frame) {
  return SendMessageW(ContentOf(frame), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame),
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
bool MakeGameForeground() {
  SetForegroundWindow(Game().Handle());
  return lab::WaitUntil([] { return Game().IsForeground(); }, kActivationMs);
}
bool GameStaysForeground() {
  return lab::HoldsFor([] { return Game().IsForeground(); }, kActivationMs);
}

}  // namespace

TEST_CASE("by default the window takes no activation and its item is ticked, and opening it leaves the game active") {
  CHECK(Orvik().Complete());
  ClearSettings();
  CHECK(Game().Handle() != nullptr);
  CHECK(MakeGameForeground());
  int32_t id = 0;
  HWND frame = OpenWindow(L"Orvik focus default", 500, 400, &id);
  CHECK(frame != nullptr);
  if (frame == nullptr) return;
  CHECK(TakesNoActivation(frame));
  CHECK((GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0);  // in the taskbar and Alt+Tab
  wchar_t item[32] = {};
  GetMenuStringW(GetSystemMenu(frame, FALSE), kKeepGameFocusCommand, item, 32, MF_BYCOMMAND);
  CHECK(std::wstring(item) == L"Keep Game Focus");
  CHECK(ItemChecked(frame));
  CHECK_EQ(MouseActivate(frame), LRESULT{MA_NOACTIVATE});
  CHECK(GameStaysForeground());

  // The topmost switch moves the window in the z-order only.
  SendMessageW(frame, WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);
  CHECK((GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
  CHECK(GameStaysForeground());
  SendMessageW(frame, WM_SYSCOMMAND, kAlwaysOnTopCommand, 0);

  Orvik().destroyWindow(id);
  CHECK(SettingsLine("keepGameFocus") == "keepGameFocus=1");
}

TEST_CASE("the item switches it off and on live, and the next start keeps the choice") {
  ClearSettings();
  int32_t id = 0;
  HWND frame = OpenWindow(L"Orvik focus switch", 500, 400, &id);
  CHECK(frame != nullptr);
  if (frame == nullptr) return;
  struct Expect {
    bool keeps;
    LRESULT answer;
  };
  // Off: a click activates the window as default processing does for a top-level window.
  const Expect afterEachChoice[] = {{false, MA_ACTIVATE}, {true, MA_NOACTIVATE}, {false, MA_ACTIVATE}};
  for (const Expect& expect : afterEachChoice) {
    SendMessageW(frame, WM_SYSCOMMAND, kKeepGameFocusCommand, 0);
    CHECK_EQ(TakesNoActivation(frame), expect.keeps);
    CHECK_EQ(ItemChecked(frame), expect.keeps);
    CHECK_EQ(MouseActivate(frame), expect.answer);
  }
  Orvik().destroyWindow(id);
  CHECK(SettingsLine("keepGameFocus") == "keepGameFocus=0");

  // Off in the file: the window opens as any window does, and activates.
  CHECK(MakeGameForeground());
  frame = OpenWindow(L"Orvik focus switch", 500, 400, &id);
  CHECK(frame != nullptr);
  if (frame == nullptr) return;
  CHECK(!TakesNoActivation(frame));
  CHECK(!ItemChecked(frame));
  CHECK(lab::WaitUntil([&] { return GetForegroundWindow() == frame; }, kActivationMs));
  Orvik().destroyWindow(id);

  // A file from before the switch existed: on.
  WriteSettings("windowX=100\r\nwindowY=100\r\nmapZoom=250.0\r\n");
  CHECK(MakeGameForeground());
  frame = OpenWindow(L"Orvik focus older file", 500, 400, &id);
  CHECK(frame != nullptr);
  if (frame == nullptr) return;
  CHECK(TakesNoActivation(frame));
  CHECK(ItemChecked(frame));
  CHECK(GameStaysForeground());
  Orvik().destroyWindow(id);
  ClearSettings();
}

CHECK_MAIN()
