// When a window's frame is composed, decided in one place: the render event and the game's question
// both ask `FrameWanted` first, so a condition added there holds on every path.
#pragma once

#include <cstdint>

#include "window_state.h"

namespace orvik {

// What only the platform can say of a window: whether it can be seen now (not minimised, on a
// monitor, not cloaked). The Windows renderer's look also keeps the window's display rate up to date.
using SightProbe = bool (*)(WindowState& state, int64_t now);

// True when a frame of this window is wanted at `now`, whatever its timing: the window is open, has a
// size, is in no size or move loop and is not letting its chain go, and someone sees it. The timing
// (the schedule or an answer given to the game, and the chain's latency object) is asked after this,
// by the render event and by the game's question alike.
bool FrameWanted(WindowState& state, SightProbe sight, int64_t now);

}  // namespace orvik
