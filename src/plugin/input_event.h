// The 16-byte record that carries mouse input and overlay commands to the game, and its codes.
// Its layout is part of the exported interface and must never change.
#pragma once

#include <cstdint>

namespace orvik {

enum class InputEventKind : int32_t {
  MouseMove = 0,
  LeftDown = 1,
  LeftUp = 2,
  RightDown = 3,
  RightUp = 4,
  Wheel = 5,
  Command = 6,
};

enum class OverlayCommand : int32_t {
  CenterOnPlayer = 1,
  ToggleFollowMode = 2,
  FollowCamera = 3,
  FollowSelectedLoco = 4,
  FollowLoco = 5,
  JumpToLocation = 6,
  SetRotation = 7,
  ResetRotation = 8,
  ToggleSyncRotation = 9,
  ToggleFollowPlayer = 10,
};

struct InputEvent {
  int32_t kind;  // an InputEventKind value
  float x;
  float y;
  float delta;
};

static_assert(sizeof(InputEvent) == 16, "InputEvent is 16 bytes on the wire");

}  // namespace orvik
