// The float window's switches, each kept in step in three places: the window itself, the check mark
// of its system-menu item, and the record's field (window_switch_list.h).
#pragma once

#include <windows.h>

#include "window/window_classes.h"

namespace orvik {

struct SwitchItem {
  UINT command;
  const wchar_t* text;
};

// The system-menu items, in menu order, below a separator.
inline constexpr SwitchItem kSwitchItems[] = {
#define ORVIK_SYSTEM_MENU_ITEM(name, command, label, field) {command, L"" label},
    ORVIK_WINDOW_SWITCHES(ORVIK_SYSTEM_MENU_ITEM)
#undef ORVIK_SYSTEM_MENU_ITEM
};

// Appends the separator and the items to the window's own system menu, when it has one.
void AddSwitchItems(HWND window);
// Sets an item's check mark, when the window has a system menu.
void CheckSwitchItem(HWND window, UINT command, bool checked);

// Topmost placement on or off, without moving, sizing or activating anything.
void SetTopmost(HWND window, bool on);
// The window's real topmost state, from its extended style.
bool IsTopmost(HWND window);

// Whether a click, a drag or a menu choice in the window may take activation (and so the keyboard)
// from the game's window; the window stays in the taskbar and in Alt+Tab either way.
void SetTakesActivation(HWND window, bool takes);
// The window's real state, from its extended style.
bool TakesActivation(HWND window);
// The extended style a float window is created with: it takes no activation until its switch says
// otherwise (ApplyStartSwitches), so a window without a record never takes the game's keyboard.
DWORD FloatWindowExtendedStyle();

struct WindowState;
// At start, before the window is shown, after the hotkeys are claimed (click-through stays on only
// with its hotkey): every switch's styles and tick as the record says, in the list's order, which
// makes a window borderless before it enters full screen, so that it leaves full screen borderless.
void ApplyStartSwitches(HWND window, WindowState& state);
// Shows the Click Through hotkey (or that it is not available) beside its system-menu item.
void NameClickThroughHotkey(HWND window);

}  // namespace orvik
