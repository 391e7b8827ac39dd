// The process's hotkeys on the system: one float window holds them all (so no combination is
// registered twice), hands them to another open window when it closes, and acts on WM_HOTKEY.
#pragma once

#include <windows.h>

#include "plugin/window_state.h"

namespace orvik {

// Registers the hotkeys to `window` when no window holds them; on the window's own thread.
void ClaimHotkeys(HWND window);
// Lets them go if `window` holds them, and asks another open window to take them.
void ReleaseHotkeys(HWND window);
// WM_HOTKEY: Show Map and Click Through on every open window, Full Screen on the one the pointer was
// last over. The switches are posted to each window's own thread.
void OnHotkey(HWND window, const WindowState& state, WPARAM id);

}  // namespace orvik
