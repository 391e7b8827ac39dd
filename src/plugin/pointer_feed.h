// What the window thread hands the overlay of the pointer: every change in order, in a small ring of
// the window's own, and back the other way where the overlay's controls lay in its last frame.
#pragma once

#include <array>
#include <cstddef>

namespace orvik {

// One change of the pointer, in client pixels of the float window.
struct PointerChange {
  enum class Kind : unsigned char { Move, Button, Wheel };
  Kind kind = Kind::Move;
  int button = 0;     // Button: 0 left, 1 right
  bool down = false;  // Button
  float x = 0.0f;     // Move: the new position
  float y = 0.0f;
  float notches = 0.0f;  // Wheel: positive away from the user
};

// The changes since the overlay's last frame; bounded, and allocation-free. A run of moves keeps
// only its last and a run of wheel turns becomes their sum, as the UI library would take either
// run in one frame anyway. When it is full, a change is dropped, but the ring still knows the
// pointer's latest position and buttons and hands them over after the rest, so that the overlay
// never keeps a button held that is up.
class PointerRing {
 public:
  static constexpr std::size_t kCapacity = 64;
  static constexpr int kButtons = 2;

  void Move(float x, float y);
  // A move the overlay need not take until it runs a frame for another reason (nothing it shows is
  // under the pointer before or after): kept as the latest position, handed over after the rest, or
  // before the next change, which may depend on where the pointer is. Leaves the ring empty.
  void MoveQuietly(float x, float y);
  void Button(int button, bool down);
  void Wheel(float notches);
  bool empty() const { return count_ == 0 && !overflowed_; }
  // The pointer's position as the latest change, quiet or not, left it.
  float X() const { return x_; }
  float Y() const { return y_; }

  // Hands every change to `take`, oldest first, and empties the ring; returns how many it handed.
  template <typename Take>
  std::size_t Drain(Take&& take) {
    std::size_t handed = 0;
    for (std::size_t i = 0; i < count_; ++i, ++handed) take(changes_[(head_ + i) % kCapacity]);
    head_ = (head_ + count_) % kCapacity;
    count_ = 0;
    if (quietMove_ && !overflowed_) {
      PointerChange latest;
      latest.x = x_, latest.y = y_;
      take(latest);
      ++handed;
    }
    quietMove_ = false;
    if (overflowed_) {
      overflowed_ = false;
      PointerChange latest;
      latest.x = x_, latest.y = y_;
      take(latest);
      for (int b = 0; b < kButtons; ++b) {
        take(PointerChange{PointerChange::Kind::Button, b, down_[b], 0.0f, 0.0f, 0.0f});
      }
      handed += 1 + kButtons;
    }
    return handed;
  }

 private:
  PointerChange* Newest() { return count_ == 0 ? nullptr : &changes_[(head_ + count_ - 1) % kCapacity]; }
  void Append(const PointerChange& change);
  void AppendQuietMove();

  std::array<PointerChange, kCapacity> changes_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool overflowed_ = false;
  bool quietMove_ = false;  // x_, y_ moved without a change in the ring
  // The pointer as the latest change left it; the position starts outside every control.
  float x_ = -1.0f;
  float y_ = -1.0f;
  bool down_[kButtons] = {false, false};
};

// Where the overlay takes the pointer, as its last frame laid itself out: the boxes of its windows
// that the mouse can reach, and whether a popup or menu is open, which takes every press.
struct OverlayFootprint {
  struct Box {
    float left, top, right, bottom;  // client pixels; left and top inside, right and bottom not
  };
  static constexpr std::size_t kMaxBoxes = 8;
  std::array<Box, kMaxBoxes> boxes{};
  std::size_t count = 0;
  bool popupOpen = false;
  bool everywhere = false;  // more windows than boxes: none of them is left out

  void Clear() { *this = OverlayFootprint{}; }
  void Add(const Box& box) {
    if (count < kMaxBoxes) {
      boxes[count++] = box;
    } else {
      everywhere = true;
    }
  }
  // A press at (x, y) goes to the overlay, and so does the pointer resting there with no button down.
  bool Takes(float x, float y) const {
    if (popupOpen || everywhere) return true;
    for (std::size_t i = 0; i < count; ++i) {
      const Box& b = boxes[i];
      if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
    }
    return false;
  }
};

// The window's meeting point of the two: the window thread appends to the ring and asks the
// footprint; the overlay frame drains the ring and lays down a new footprint.
struct PointerFeed {
  PointerRing ring;
  OverlayFootprint footprint;
  // The UI library still holds changes it took from the ring but spreads over later frames (a press
  // and its release go to two frames).
  bool overlayHoldsChanges = false;
};

}  // namespace orvik
