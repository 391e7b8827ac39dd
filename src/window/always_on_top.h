// The three places of always-on-top that the window host keeps in step: the window's topmost style,
// the check mark of the system-menu item and the record's `alwaysOnTop`.
#pragma once

#include <windows.h>

namespace orvik {

// Appends a separator and the "Always on Top" item to the window's own system menu; false when the
// window has no system menu.
bool AddAlwaysOnTopItem(HWND window);
// Topmost placement on or off, without moving, sizing or activating anything else.
void SetTopmost(HWND window, bool on);
// Sets the item's check mark, when the window has a system menu.
void CheckAlwaysOnTopItem(HWND window, bool checked);
// The window's real topmost state, from its extended style.
bool IsTopmost(HWND window);

}  // namespace orvik
