// A window's swap chain and the render-target view of its buffer 0, owned by the window's record.
#pragma once

#include <d3d11.h>
#include <dxgi.h>

#include "com_ptr.h"
#include "window_state.h"

struct orvik::PresentTarget {
  ComPtr<IDXGISwapChain> swapChain;
  ComPtr<ID3D11RenderTargetView> backBufferView;
  // The device the chain was made on, and the graphics generation it belongs to: a chain from a
  // device that has since been shut down is never presented again.
  ID3D11Device* device = nullptr;
  uint64_t generation = 0;
};
