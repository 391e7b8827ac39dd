// The render event's first step: whether this event is composed at all, decided before any lock that a
// frame holds; and the schedule's step once a frame is out. The rule is frame_rule.h's; this side gives
// it the system's clock, look at the window and latency object.
#pragma once

#include <optional>

#include "plugin/frame_rule.h"
#include "plugin/window_state.h"

namespace orvik {

// Render thread: the ticket when this render event is to be composed (frame_rule.h: TakeRenderFrame).
std::optional<FrameTicket> TakeDueFrame(WindowState& state);

// Render thread, the chain's first present: its latency object is waited on (with no timeout) before
// it, as before every present. True when the frame may be presented.
bool PassChainLatency(WindowState& state);

// The steady clock, in nanoseconds, on which frames are timed.
int64_t FrameClockNs();

}  // namespace orvik
