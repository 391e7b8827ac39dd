// One frame of one window on the engine's render thread: the game's texture blitted into the
// window's swap chain, the overlay on top, presented, and the engine's state left as it was.
#pragma once

#include "plugin/window_state.h"
#include "render/frame_pacing.h"

namespace orvik {

// Composes whether or not the frame is due: the render event asks the schedule first.
FrameOutcome ComposeFrame(WindowState* state);

}  // namespace orvik
