// Touch on the float window: pointer frames handed to the portable gesture rule, and what it gives
// back turned into records, a rotation and the end of a press. One finger stays the system's mouse.
#pragma once

#include <windows.h>

namespace orvik {

struct WindowState;

// WM_POINTERDOWN, WM_POINTERUPDATE and WM_POINTERUP, forwarded by the content window. Pointers other
// than touch, frames the system cannot give and single fingers go to the content window's default
// processing, which makes the system's mouse input from them.
LRESULT OnPointerMessage(HWND window, WindowState& state, UINT message, WPARAM wParam, LPARAM lParam);

bool IsPointerMessage(UINT message);

// For the left-button press being handled: true when the system made it from a finger that a gesture
// took over before the press came. The window then ends the press as it begins.
bool EndsTakenOverPress(WindowState& state);

}  // namespace orvik
