// System-menu items, topmost switching and activation of the float window. None of these calls
// activates the window: the game keeps the keyboard whatever the player switches.
#include "window/window_switches.h"

#include <string>

#include "plugin/window_registry.h"
#include "plugin/window_state.h"
#include "window/window_modes.h"
#include "window/window_see_through.h"

namespace orvik {

void AddSwitchItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (const SwitchItem& item : kSwitchItems) AppendMenuW(menu, MF_STRING, item.command, item.text);
}

void CheckSwitchItem(HWND window, UINT command, bool checked) {
  if (HMENU menu = GetSystemMenu(window, FALSE)) {
    CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

// Without SWP_NOACTIVATE the call would also activate the window, taking the game's keyboard.
void SetTopmost(HWND window, bool on) {
  SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool IsTopmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// WS_EX_APPWINDOW keeps a window with WS_EX_NOACTIVATE in the taskbar and in Alt+Tab.
DWORD FloatWindowExtendedStyle() { return WS_EX_APPWINDOW | WS_EX_NOACTIVATE; }

bool TakesActivation(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0; }

void SetTakesActivation(HWND window, bool takes) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  const LONG_PTR wanted = takes ? (style & ~LONG_PTR{WS_EX_NOACTIVATE}) : (style | WS_EX_NOACTIVATE);
  if (wanted == style) return;
  SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
  // The frame and the window manager learn of the style only through a frame change.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

namespace {

// One switch made as the record says; whether it is on, which its tick shows. Topmost and borderless
// are off as the window is made, so only their "on" changes anything.
bool StartSwitch(HWND window, WindowState& state, WindowSwitch which, bool on) {
  switch (which) {
    case WindowSwitch::AlwaysOnTop:
      if (on) SetTopmost(window, true);
      return on;
    case WindowSwitch::KeepGameFocus:
      SetTakesActivation(window, !on);
      return on;
    case WindowSwitch::Borderless:
      if (on) StartBorderless(window, state);
      return on;
    case WindowSwitch::FullScreen:
      if (on) StartFullScreen(window, state);
      return on;
    case WindowSwitch::ClickThrough:
      return StartSeeThrough(window, state);
  }
  return on;
}

}  // namespace

void ApplyStartSwitches(HWND window, WindowState& state) {
#define ORVIK_START_SWITCH(name, command, label, field) \
  CheckSwitchItem(window, command, StartSwitch(window, state, WindowSwitch::name, state.field.load()));
  ORVIK_WINDOW_SWITCHES(ORVIK_START_SWITCH)
#undef ORVIK_START_SWITCH
}

// The item's text with the hotkey after a tab, where menus show an item's key.
void NameClickThroughHotkey(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  HotkeyBoard& hotkeys = Registry().hotkeys;
  const std::string key = hotkeys.TextOf(HotkeyAction::ClickThrough);
  if (menu == nullptr || key.empty()) return;
  std::wstring text = L"Click Through\t";
  for (char c : key) text += static_cast<wchar_t>(c);
  if (!hotkeys.IsRegistered(HotkeyAction::ClickThrough)) text += L" (not available)";
  ModifyMenuW(menu, kClickThroughCommandId, MF_BYCOMMAND | MF_STRING, kClickThroughCommandId, text.c_str());
}

}  // namespace orvik
