// One frame of one window on the engine's render thread: the game's texture blitted into the
// window's swap chain, the overlay on top, presented, and the engine's state left as it was.
#pragma once

#include "plugin/window_state.h"
#include "render/frame_pacing.h"

namespace orvik {

// Composes a frame for the player now, due or not (the render event asks the whole frame rule
// first; tests and the benchmark compose every event): nothing while the window cannot take a frame
// (CanTakeFrame, frame_rule.h).
FrameOutcome ComposeFrame(WindowState* state);
// Render thread, for an event that composes nothing while viewers' pictures are on their way: maps
// and hands over what the GPU has finished, takes the graphics and present locks.
void LookAfterRemoteViewBetweenFrames(WindowState& state);

}  // namespace orvik
