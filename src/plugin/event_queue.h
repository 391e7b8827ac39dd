// The per-window queue of events waiting for the game: at most 256 records, oldest first, each with
// the decision, made when it was pushed, whether it is the game's. A fixed ring, so that pushing from
// a window procedure or an overlay frame never allocates.
#pragma once

#include <array>
#include <cstddef>

#include "plugin/input_event.h"

namespace orvik {

// Whose a queued record is. The overlay's records (the mouse over its controls, a press it took with
// its moves and release) wait in the queue like the others but are never handed to the game.
enum class Recipient : unsigned char { Game, Overlay };

class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  // A full queue gives up a move for the new record: a new move takes the newest waiting move's
  // place at the back, any other record the oldest waiting move's. False only when no move is left
  // to give up; the new record is then dropped. The others keep their order either way.
  bool Push(const InputEvent& event, Recipient recipient = Recipient::Game);
  // Moves up to `max` of the oldest records of the game into `out` and returns how many; the
  // overlay's records among and before them leave the queue on the way.
  std::size_t PopInto(InputEvent* out, std::size_t max);

 private:
  struct Entry {
    InputEvent event;
    Recipient recipient;
  };
  Entry& At(std::size_t index) { return entries_[(head_ + index) % kCapacity]; }
  bool IsMove(std::size_t index) { return At(index).event.kind == static_cast<int32_t>(InputEventKind::MouseMove); }
  // Takes the entry at `index` (0 the oldest) out; the later ones close the gap.
  void RemoveAt(std::size_t index);

  std::array<Entry, kCapacity> entries_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace orvik
