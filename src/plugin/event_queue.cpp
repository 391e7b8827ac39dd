// The ring of a window's waiting records, with room made from the moves when it is full.
#include "plugin/event_queue.h"

namespace orvik {

bool EventQueue::Push(const InputEvent& event) {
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
  At(count_) = event;
  ++count_;
  return true;
}

void EventQueue::RemoveAt(std::size_t index) {
  for (std::size_t i = index; i + 1 < count_; ++i) At(i) = At(i + 1);
  --count_;
}

std::size_t EventQueue::PopInto(InputEvent* out, std::size_t max) {
  std::size_t taken = 0;
  for (; taken < max && count_ > 0; ++taken) {
    out[taken] = At(0);
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }
  return taken;
}

}  // namespace orvik
