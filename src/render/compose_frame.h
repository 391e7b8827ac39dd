// One frame of one window on the engine's render thread: the game's texture blitted into the
// window's swap chain, the overlay on top, presented, and the engine's state left as it was.
#pragma once

#include "window_state.h"

namespace orvik {

void ComposeFrame(WindowState* state);

}  // namespace orvik
