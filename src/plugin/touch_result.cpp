// The touch rule's wheel records and rotation, applied to the window's record and queue.
#include "touch_result.h"

#include "window_events.h"
#include "window_state.h"

namespace orvik {

void ApplyTouchGesture(WindowState& state, const GestureOutput& out) {
  for (const InputEvent& turn : out.wheel) PushEvent(state, turn);
  if (out.rotation) {
    // As the compass turns the map.
    state.mapRotation.store(*out.rotation);
    state.syncRotation.store(false);
    PushCommand(state, OverlayCommand::SetRotation, *out.rotation);
  }
}

}  // namespace orvik
