// A window's swap chain and the render-target view of its buffer 0, owned by the window's record
// and reached only under its `present` lock.
#pragma once

#include <d3d11.h>
#include <dxgi.h>

#include <cstdint>

#include "com_ptr.h"
#include "window_state.h"

struct orvik::PresentTarget {
  ComPtr<IDXGISwapChain> swapChain;
  // Views buffer 0 of `swapChain`; released before the chain whenever the chain goes.
  ComPtr<ID3D11RenderTargetView> backBufferView;
  // The graphics generation the chain was made in: a chain from a device binding that has since
  // been shut down is never presented again, even when the same device is bound anew.
  uint64_t generation = 0;
};
