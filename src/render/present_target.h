// A window's swap chain and the render-target view of its buffer 0, owned by the window's record
// and reached only under its `present` lock.
#pragma once

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <cstdint>

#include "plugin/window_state.h"

namespace orvik {

using Microsoft::WRL::ComPtr;

// How a window's chain presents: a flip-model chain that never blocks where the system makes one,
// the legacy blt model where it does not.
enum class ChainModel { None, Flip, Blt };

}  // namespace orvik

struct orvik::PresentTarget {
  ComPtr<IDXGISwapChain> swapChain;
  // Views buffer 0 of `swapChain`; released before the chain whenever the chain goes.
  ComPtr<ID3D11RenderTargetView> backBufferView;
  // The graphics generation the chain was made in: a chain from a device binding that has since
  // been shut down is never presented again, even when the same device is bound anew.
  uint64_t generation = 0;
  ChainModel model = ChainModel::None;
  // The size the chain's buffers were made at: nothing but a new chain changes it (the plugin never
  // resizes buffers or takes a chain full screen), so a frame compares against it without asking
  // the chain.
  int32_t width = 0;
  int32_t height = 0;
  // Made while the window was layered (see-through or click-through), so in the blt model: nothing
  // documents a flip chain in a layered window's child as composed with the window's alpha.
  bool forLayered = false;
  // Made with the tearing flag, so its presents may carry it (only where the system reports tearing).
  bool tearing = false;
  // The model the diagnostics line last named for this window, so a resize writes no new line.
  ChainModel reportedModel = ChainModel::None;
};
