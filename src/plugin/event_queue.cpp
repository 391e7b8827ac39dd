// Pushing to and draining a window's event queue, with the overlay's mouse filter.
#include "event_queue.h"

#include "window_state.h"

namespace orvik {

void PushEvent(WindowState& state, const InputEvent& event) { state.eventQueue.Lock()->Push(event); }

void PushCommand(WindowState& state, OverlayCommand code, float argument, float delta) {
  InputEvent event{static_cast<int32_t>(InputEventKind::Command), static_cast<float>(static_cast<int32_t>(code)),
                   argument, delta};
  PushEvent(state, event);
}

int PollEvents(WindowState& state, InputEvent* events, int capacity) {
  if (capacity <= 0 || events == nullptr) return 0;
  const int n = static_cast<int>(state.eventQueue.Lock()->PopInto(events, static_cast<std::size_t>(capacity)));
  // The flag decides at the moment of the poll; the filter runs outside the lock.
  if (!state.overlayWantsMouse.load()) return n;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (events[i].kind == static_cast<int32_t>(InputEventKind::Command)) events[kept++] = events[i];
  }
  return kept;
}

}  // namespace orvik
