// System-menu items, topmost switching and activation of the float window. None of these calls
// activates the window: the game keeps the keyboard whatever the player switches.
#include "window/window_switches.h"

#include <string>

#include "plugin/window_registry.h"

namespace orvik {

bool AddSwitchItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return false;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (const SwitchItem& item : kSwitchItems) AppendMenuW(menu, MF_STRING, item.command, item.text);
  return true;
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
DWORD FloatWindowExtendedStyle(bool keepGameFocus) { return WS_EX_APPWINDOW | (keepGameFocus ? WS_EX_NOACTIVATE : 0); }

bool TakesActivation(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0; }

void SetTakesActivation(HWND window, bool takes) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  const LONG_PTR wanted = takes ? (style & ~LONG_PTR{WS_EX_NOACTIVATE}) : (style | WS_EX_NOACTIVATE);
  if (wanted == style) return;
  SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
  // The frame and the window manager learn of the style only through a frame change.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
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
