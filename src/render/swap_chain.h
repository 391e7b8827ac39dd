// Keeping a window's swap chain and back-buffer view in step with its content window's client size
// and with the device binding it was made in.
#pragma once

#include "plugin/window_state.h"
#include "render/blit_pipeline.h"
#include "render/present_target.h"

namespace orvik {

// True when the window has a chain of its current client size, made in the pipeline's current
// device binding, with a view to draw into (or a matching chain whose view could not be made).
// Runs on the render thread with the graphics lock and the window's `present` lock held.
bool EnsureSwapChain(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot);

// Presents without waiting: a flip chain whose queue is full answers DXGI_ERROR_WAS_STILL_DRAWING
// instead of holding the render thread. Tearing is asked for only on a chain made for it.
HRESULT PresentWithoutWaiting(PresentTarget& target);

// Lets the window's chain, its view, its frame source and its latency object go, for a device that is
// lost. Same locks as EnsureSwapChain.
void ReleaseLostChain(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot);

}  // namespace orvik
