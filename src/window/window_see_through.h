// Opacity, click-through and Show Map on the float window: the layered style and its alpha, the
// transparent style that lets every mouse action through, and hiding without closing. Window thread.
#pragma once

#include <windows.h>

#include "plugin/window_state.h"

namespace orvik {

// Puts the styles in step with the record: layered only while see-through or click-through
// (see_through.h), transparent to the mouse while click-through.
void ApplySeeThrough(HWND window, const WindowState& state);
void SetOpacity(HWND window, WindowState& state, int32_t percent);
// `fromGame`: the game may turn click-through on with no hotkey to turn it off; the menu may not.
void SetClickThrough(HWND window, WindowState& state, bool on, bool fromGame);
// Hidden, or shown again where it was without taking the keyboard.
void SetShown(HWND window, WindowState& state, bool on);

// At start, before the window is shown (ApplyStartSwitches): the styles for the record's opacity and
// click-through; click-through stays on only with its hotkey registered, and then shows its hint.
// Whether click-through is on.
bool StartSeeThrough(HWND window, WindowState& state);

}  // namespace orvik
