// Keeping a window's swap chain and back-buffer view in step with its content window's client size
// and with the device binding it was made in.
#pragma once

#include "blit_pipeline.h"
#include "present_target.h"
#include "window_state.h"

namespace orvik {

// True when the window has a chain of its current client size, made in the pipeline's current
// device binding, with a view to draw into (or a matching chain whose view could not be made).
// Runs on the render thread with the graphics lock and the window's `present` lock held.
bool EnsureSwapChain(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot);

}  // namespace orvik
