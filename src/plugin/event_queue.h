// The per-window queue of the game's events: at most 256 records, oldest first. A fixed ring, so that
// pushing from a window procedure or an overlay frame never allocates.
#pragma once

#include <array>
#include <cstddef>

#include "plugin/input_event.h"

namespace orvik {

class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  // A full queue gives up a move for the new record: a new move takes the newest waiting move's
  // place at the back, any other record the oldest waiting move's. False only when no move is left
  // to give up; the new record is then dropped. The others keep their order either way.
  bool Push(const InputEvent& event);
  // Moves up to `max` of the oldest records into `out` and returns how many.
  std::size_t PopInto(InputEvent* out, std::size_t max);

 private:
  InputEvent& At(std::size_t index) { return entries_[(head_ + index) % kCapacity]; }
  bool IsMove(std::size_t index) { return At(index).kind == static_cast<int32_t>(InputEventKind::MouseMove); }
  // Takes the entry at `index` (0 the oldest) out; the later ones close the gap.
  void RemoveAt(std::size_t index);

  std::array<InputEvent, kCapacity> entries_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace orvik
