// One frame of one window on the engine's render thread: the game's texture blitted into the
// window's swap chain, the overlay on top, presented, and the engine's state left as it was.
#pragma once

#include "plugin/window_state.h"
#include "render/frame_pacing.h"

namespace orvik {

// Composes whether or not the frame is due: the render event asks the schedule first. Without a due
// frame, the frame is the player's, at this moment.
FrameOutcome ComposeFrame(WindowState* state);
FrameOutcome ComposeFrame(WindowState* state, const FrameTicket& ticket);
// Render thread, for an event that composes nothing while viewers' pictures are on their way: maps
// and hands over what the GPU has finished, takes the graphics and present locks.
void LookAfterRemoteViewBetweenFrames(WindowState& state);

}  // namespace orvik
