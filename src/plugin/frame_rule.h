// When a window's frame is composed, decided in one place: the render event and the game's question
// both ask `FrameWanted` first, so a condition added there holds on every path.
#pragma once

#include <cstdint>

#include "window_state.h"

namespace orvik {

// What only the platform can say of a window: whether it can be seen now (not minimised, on a
// monitor, not cloaked). The Windows renderer's look also keeps the window's display rate up to date.
using SightProbe = bool (*)(WindowState& state, int64_t now);

// Who a frame is composed for: the player, who sees the window (and any viewers with them), or only
// the remote view's viewers, while the window itself cannot be seen.
enum class Onlooker { Nobody, Player, ViewersOnly };

// Who wants a frame of this window at `now`, whatever its timing: the window is open, is in no size
// or move loop and is not letting its chain go, and the player sees it (it has a client area and the
// platform says it can be seen) or a viewer of its remote view looks at it. The timing (the schedule
// or an answer given to the game, and the chain's latency object) is asked after this, by the render
// event and by the game's question alike.
Onlooker WhoLooks(WindowState& state, SightProbe sight, int64_t now);
inline bool FrameWanted(WindowState& state, SightProbe sight, int64_t now) {
  return WhoLooks(state, sight, now) != Onlooker::Nobody;
}

// The time from one composed frame to the next: the window's own rate while the player looks, the
// viewers' rate (never faster than the window's own) while only they do.
int64_t WantedFrameIntervalNs(WindowState& state, Onlooker onlooker);

}  // namespace orvik
