// What a window does with the touch rule's answer, the same for the window's own touchscreen and a
// viewer's fingers: the pinch's wheel records for the game, the twist's new map rotation.
#pragma once

#include "plugin/touch_gestures.h"

namespace orvik {

struct WindowState;

// Window thread. The mouse side (passToSystem, endMousePress) is the caller's.
void ApplyTouchGesture(WindowState& state, const GestureOutput& out);

}  // namespace orvik
