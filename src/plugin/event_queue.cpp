// Pushing to and draining a window's event queue: room made from the moves when it is full, and only
// the game's records handed over.
#include "event_queue.h"

#include "diagnostics.h"
#include "window_state.h"

namespace orvik {

bool EventQueue::Push(const InputEvent& event, Recipient recipient) {
  if (count_ >= kCapacity) {
    const bool move = event.kind == static_cast<int32_t>(InputEventKind::MouseMove);
    // A move stands in for the newest waiting one; anything else pushes the oldest one out.
    std::size_t index = count_;
    if (move) {
      for (std::size_t i = count_; i-- > 0;) {
        if (IsMove(i)) {
          index = i;
          break;
        }
      }
    } else {
      for (std::size_t i = 0; i < count_; ++i) {
        if (IsMove(i)) {
          index = i;
          break;
        }
      }
    }
    if (index == count_) return false;
    RemoveAt(index);
  }
  At(count_) = Entry{event, recipient};
  ++count_;
  return true;
}

void EventQueue::RemoveAt(std::size_t index) {
  for (std::size_t i = index; i + 1 < count_; ++i) At(i) = At(i + 1);
  --count_;
}

std::size_t EventQueue::PopInto(InputEvent* out, std::size_t max) {
  std::size_t taken = 0;
  while (taken < max && count_ > 0) {
    const Entry& oldest = At(0);
    if (oldest.recipient == Recipient::Game) out[taken++] = oldest.event;
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }
  return taken;
}

void PushEvent(WindowState& state, const InputEvent& event, Recipient recipient) {
  if (state.eventQueue.Lock()->Push(event, recipient)) return;
  // Outside the queue's lock: the report takes none, but writes to the debugger. The code is the
  // number of records waiting, none of them a move.
  ReportFailure(FailureKind::EventQueueFull, "PushEvent", static_cast<long>(EventQueue::kCapacity));
}

void PushCommand(WindowState& state, OverlayCommand code, float argument, float delta) {
  InputEvent event{static_cast<int32_t>(InputEventKind::Command), static_cast<float>(static_cast<int32_t>(code)),
                   argument, delta};
  PushEvent(state, event);
}

int PollEvents(WindowState& state, InputEvent* events, int capacity) {
  if (capacity <= 0 || events == nullptr) return 0;
  return static_cast<int>(state.eventQueue.Lock()->PopInto(events, static_cast<std::size_t>(capacity)));
}

}  // namespace orvik
