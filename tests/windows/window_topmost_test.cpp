// Always-on-top of a float window: from the settings file at start, through the system-menu command
// kAlwaysOnTopCommand and through kSetTopmostMessage; the topmost style, the menu check mark and the
// saved value stay in step.
#include <windows.h>

#include <string>
#include <vector>

#include "gtest_windows.h"
#include "window_host_fixture.h"

using namespace fixture;

namespace {

enum class Action {
  MenuCommand,      // WM_SYSCOMMAND kAlwaysOnTopCommand, as choosing the item sends it
  SendOn,           // SetTopmostMessage, wParam 1
  SendOnNonzero,    // SetTopmostMessage, wParam 7
  SendOff,          // SetTopmostMessage, wParam 0
  PostOn,           // SetTopmostMessage posted
  ExternalTopmost,  // someone else makes the window topmost behind the plugin's back
};

struct Step {
  Action action;
  bool topmostAfter;
};

struct TopmostCase {
  const char* name;
  bool fromFile;
  std::vector<Step> steps;
  bool topmostAtEnd;  // also the check mark and the saved alwaysOnTop
};

bool Checked(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  return menu != nullptr && (GetMenuState(menu, kAlwaysOnTopCommand, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void Apply(HWND frame, Action action) {
  switch (action) {
    case Action::MenuCommand:
      EXPECT_EQ(SendMessageW(frame, WM_SYSCOMMAND, kAlwaysOnTopCommand, 0), LRESULT{0});
      break;
    case Action::SendOn:
      EXPECT_EQ(SendMessageW(frame, kSetTopmostMessage, 1, 0), LRESULT{0});
      break;
    case Action::SendOnNonzero:
      SendMessageW(frame, kSetTopmostMessage, 7, 0);
      break;
    case Action::SendOff:
      SendMessageW(frame, kSetTopmostMessage, 0, 0);
      break;
    case Action::PostOn:
      PostMessageW(frame, kSetTopmostMessage, 1, 0);
      break;
    case Action::ExternalTopmost:
      SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
  }
}

TEST(WindowTopmost, AlwaysOnTopStaysInStepAcrossStyleCheckMarkAndTheSavedFile) {
  const TopmostCase cases[] = {
      {"from the file", true, {}, true},
      {"not in the file", false, {}, false},
      {"menu command once", false, {{Action::MenuCommand, true}}, true},
      {"menu command twice", false, {{Action::MenuCommand, true}, {Action::MenuCommand, false}}, false},
      {"menu command on a window topmost from the file", true, {{Action::MenuCommand, false}}, false},
      {"message on while already on", true, {{Action::SendOn, true}}, true},
      {"message with any nonzero wParam", false, {{Action::SendOnNonzero, true}}, true},
      {"message off", true, {{Action::SendOff, false}}, false},
      {"posted message", false, {{Action::PostOn, true}}, true},
      {"message on, then menu command", false, {{Action::SendOn, true}, {Action::MenuCommand, false}}, false},
      // The switch follows the real style, not the remembered value.
      {"menu command after an outside change",
       false,
       {{Action::ExternalTopmost, true}, {Action::MenuCommand, false}},
       false},
  };
  for (const TopmostCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.fromFile ? "alwaysOnTop=1\n" : "alwaysOnTop=0\n");
    OpenedWindow opened = OpenWindow(Orvik(), L"Orvik topmost", 400, 300, OpenUntil::Shown);
    EXPECT_NE(opened.frame, nullptr);
    if (opened.frame == nullptr) continue;
    EXPECT_EQ(Topmost(opened.frame), c.fromFile);
    EXPECT_EQ(Checked(opened.frame), c.fromFile);
    for (const Step& step : c.steps) {
      Apply(opened.frame, step.action);
      // A posted switch runs on the window thread, which sets the style a moment before the tick.
      const bool menuFollows = step.action != Action::ExternalTopmost;
      EXPECT_TRUE(lab::WaitUntil(
          [&] {
            return Topmost(opened.frame) == step.topmostAfter &&
                   (!menuFollows || Checked(opened.frame) == step.topmostAfter);
          },
          2000));
      if (menuFollows) {
        EXPECT_EQ(Checked(opened.frame), step.topmostAfter);
      }
    }
    EXPECT_EQ(Topmost(opened.frame), c.topmostAtEnd);
    EXPECT_EQ(Checked(opened.frame), c.topmostAtEnd);
    PostMessageW(opened.frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 3000));
    EXPECT_EQ(SettingsLine("alwaysOnTop"), c.topmostAtEnd ? "alwaysOnTop=1" : "alwaysOnTop=0");
    Orvik().destroyWindow(opened.id);
  }
  ClearSettings();
}

TEST(WindowTopmost, OtherSystemCommandsKeepTheirDefaultProcessing) {
  ClearSettings();
  OpenedWindow opened = OpenWindow(Orvik(), L"Orvik syscommand", 400, 300, OpenUntil::Shown);
  ASSERT_NE(opened.frame, nullptr);
  SendMessageW(opened.frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return IsIconic(opened.frame) != FALSE; }, 2000));
  SendMessageW(opened.frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return IsIconic(opened.frame) == FALSE; }, 2000));
  EXPECT_FALSE(Topmost(opened.frame));
  // Close from the system menu goes through the window's close handling: the settings are saved.
  SendMessageW(opened.frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(opened.frame); }, 3000));
  EXPECT_EQ(SettingsLine("alwaysOnTop"), "alwaysOnTop=0");
  EXPECT_EQ(WindowSize(opened.id).width, 0);
  Orvik().destroyWindow(opened.id);
  ClearSettings();
}

}  // namespace
