// The touch rule's wheel records and rotation, applied to the window's record and queue.
#include "plugin/touch_result.h"

#include "plugin/window_events.h"
#include "plugin/window_state.h"

namespace orvik {

void ApplyTouchGesture(WindowState& state, const GestureOutput& out) {
  for (const InputEvent& turn : out.wheel) PushEvent(state, turn);
  if (out.rotation) TurnMap(state, *out.rotation);  // as the compass turns the map
}

}  // namespace orvik
