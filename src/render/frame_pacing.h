// The render event's first step: whether this event is composed at all, decided before any lock that a
// frame holds; and the schedule's step once a frame is out.
#pragma once

#include <cstdint>
#include <optional>

#include "plugin/window_state.h"

namespace orvik {

// What became of a frame that was due.
enum class FrameOutcome {
  NotComposed,   // nothing to show yet (no chain, no view, no device): the next event tries again
  StillDrawing,  // the chain's queue was full: not this time, the next event tries again
  Presented,
};

// Render thread: the time the frame stands for when this render event is to be composed (due, or
// promised to the game, and the window can be seen and its chain can take a frame); nothing otherwise.
std::optional<int64_t> TakeDueFrame(WindowState& state);

// Render thread, after a due frame: a presented frame moves the schedule and spends the latency signal.
void FrameDone(WindowState& state, int64_t dueAt, FrameOutcome outcome);

}  // namespace orvik
