// The per-window queue of events waiting for the game: at most 256 records, oldest first.
// A fixed ring, so that pushing from a window procedure or an overlay frame never allocates.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "input_event.h"

namespace orvik {

struct WindowState;

class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  // False when the queue is full; the record is then dropped.
  bool Push(const InputEvent& event) {
    if (count_ >= kCapacity) return false;
    records_[(head_ + count_) % kCapacity] = event;
    ++count_;
    return true;
  }
  bool Pop(InputEvent& out) { return PopInto(&out, 1) == 1; }
  // Moves up to `max` of the oldest records into `out` in at most two copies (the ring may wrap);
  // returns how many.
  std::size_t PopInto(InputEvent* out, std::size_t max) {
    const std::size_t taken = max < count_ ? max : count_;
    const std::size_t first = taken < kCapacity - head_ ? taken : kCapacity - head_;
    std::copy_n(records_.begin() + head_, first, out);
    std::copy_n(records_.begin(), taken - first, out + first);
    head_ = (head_ + taken) % kCapacity;
    count_ -= taken;
    return taken;
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<InputEvent, kCapacity> records_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

// Appends one record to the window's queue; dropped without notice when 256 are waiting.
void PushEvent(WindowState& state, const InputEvent& event);
// Queues a Command record: x = code as a float, y = argument, delta = the list revision of a pick
// from a names list, else 0.
void PushCommand(WindowState& state, OverlayCommand code, float argument, float delta = 0.0f);

// Moves up to `capacity` records into `events`, then withholds the mouse records when the overlay
// holds the mouse. Returns the number of records left at the front of `events`.
int PollEvents(WindowState& state, InputEvent* events, int capacity);

}  // namespace orvik
