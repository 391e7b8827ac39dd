// Pushing to and draining a window's queue under its lock; a record that finds no room is reported
// once per process.
#include "plugin/window_events.h"

#include "plugin/diagnostics.h"
#include "plugin/window_state.h"

namespace orvik {

void PushEvent(WindowState& state, const InputEvent& event) {
  if (state.eventQueue.Lock()->Push(event)) return;
  // Outside the queue's lock: the report takes none, but writes to the debugger. The code is the
  // number of records waiting, none of them a move.
  ReportFailure(FailureKind::EventQueueFull, "PushEvent", static_cast<long>(EventQueue::kCapacity));
}

void PushCommand(WindowState& state, OverlayCommand code, float argument, float delta) {
  InputEvent event{static_cast<int32_t>(InputEventKind::Command), static_cast<float>(static_cast<int32_t>(code)),
                   argument, delta};
  PushEvent(state, event);
}

void TurnMap(WindowState& state, float degrees) {
  state.mapRotation.store(degrees);
  state.syncRotation.store(false);
  PushCommand(state, OverlayCommand::SetRotation, degrees);
}

int PollEvents(WindowState& state, InputEvent* events, int capacity) {
  if (capacity <= 0 || events == nullptr) return 0;
  return static_cast<int>(state.eventQueue.Lock()->PopInto(events, static_cast<std::size_t>(capacity)));
}

}  // namespace orvik
