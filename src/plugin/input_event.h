// The 16-byte record that carries mouse input and overlay commands to the game, and its codes.
// Its layout is part of the exported interface and must never change.
#pragma once

#include <cstdint>

namespace orvik {

// The codes, listed once as X(name, value): the enums below and the C# binding's check are made from
// them. A record's `kind`:
#define ORVIK_INPUT_EVENT_KINDS(X) \
  X(MouseMove, 0)                  \
  X(LeftDown, 1)                   \
  X(LeftUp, 2)                     \
  X(RightDown, 3)                  \
  X(RightUp, 4)                    \
  X(Wheel, 5)                      \
  X(Command, 6)

// What a Command record carries in `x`:
#define ORVIK_OVERLAY_COMMANDS(X) \
  X(CenterOnPlayer, 1)            \
  X(ToggleFollowMode, 2)          \
  X(FollowCamera, 3)              \
  X(FollowSelectedLoco, 4)        \
  X(FollowLoco, 5)                \
  X(JumpToLocation, 6)            \
  X(SetRotation, 7)               \
  X(ResetRotation, 8)             \
  X(ToggleSyncRotation, 9)        \
  X(ToggleFollowPlayer, 10)

#define ORVIK_ENUMERATOR(name, value) name = value,
enum class InputEventKind : int32_t { ORVIK_INPUT_EVENT_KINDS(ORVIK_ENUMERATOR) };
enum class OverlayCommand : int32_t { ORVIK_OVERLAY_COMMANDS(ORVIK_ENUMERATOR) };
#undef ORVIK_ENUMERATOR

// A mouse record carries the pointer in x and y (client area 0..1) and, for Wheel, the notches in
// `delta`. A Command record carries its OverlayCommand in x and its argument in y; FollowLoco and
// JumpToLocation carry the chosen name's index in y and, in `delta`, the revision of the list it was
// chosen from: how many times the game had set that list on that window when the menu showed it (1 for
// the first list, wrapping from 2^24 - 1 to 0), so that an index is resolved against the list the
// player saw. Every other command carries 0 there.
struct InputEvent {
  int32_t kind;  // an InputEventKind value
  float x;
  float y;
  float delta;
};

static_assert(sizeof(InputEvent) == 16, "InputEvent is 16 bytes on the wire");

}  // namespace orvik
