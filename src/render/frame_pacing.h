// The render event's first step: whether this event is composed at all, decided before any lock that a
// frame holds; and the schedule's step once a frame is out.
#pragma once

#include <cstdint>
#include <optional>

#include "frame_rule.h"
#include "window_state.h"

namespace orvik {

// What became of a frame that was due.
enum class FrameOutcome {
  NotComposed,   // nothing to show yet (no chain, no view, no device): the next event tries again
  StillDrawing,  // the chain's queue was full: not this time, the next event tries again
  Presented,
  DrawnUnshown,  // drawn into the window's own target for the remote view's viewers alone
};

// A render event that is to be composed: the time it stands for, and for whom.
struct DueFrame {
  int64_t at = 0;
  Onlooker onlooker = Onlooker::Player;
};

// Render thread: the frame this render event is to compose (due, or promised to the game, someone
// looks, and the chain can take a frame); nothing otherwise.
std::optional<DueFrame> TakeDueFrame(WindowState& state);

// Render thread, after a due frame: a frame presented, or drawn for the viewers, moves the schedule;
// a presented one spends the latency signal.
void FrameDone(WindowState& state, const DueFrame& due, FrameOutcome outcome);

// The steady clock, in nanoseconds, on which frames are timed.
int64_t FrameClockNs();

}  // namespace orvik
