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

// True while the window's thread is waiting to release the window's pair. Frames for it stand aside
// meanwhile: back-to-back frames would otherwise hold the pair nearly all the time, and the window
// thread, which may only try the lock, could wait for seconds.
bool SwapChainReleasePending(const WindowState& state);

}  // namespace orvik
