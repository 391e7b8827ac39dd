// Each window's view of the game's texture, kept while the texture stays the same: a multisampled
// texture is resolved into a texture of the window's own, and a texture of another device than the
// engine's is refused.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>

#include "plugin/window_state.h"
#include "render/blit_pipeline.h"

namespace orvik {

using Microsoft::WRL::ComPtr;

// One window's objects for showing the game's texture, in its present slot: reached only under the
// window's present lock, by frames (which hold the graphics lock too) and by the window thread's
// release of the chain, which releases this with it.
struct FrameSource {
  // The device binding the objects below were made in: a frame of a later one lets them all go.
  uint64_t generation = 0;
  ComPtr<ID3D11Texture2D> texture;               // the game's texture being shown, one reference of its own
  bool looked = false;                           // its device and format were checked since it came
  bool drawable = false;                         // the check found something to draw
  ComPtr<ID3D11ShaderResourceView> textureView;  // of a single-sampled `texture`
  // The single-sampled copy of a multisampled `texture`, resolved before every blit; kept for the
  // next multisampled texture of the same size and format, let go of for any other.
  ComPtr<ID3D11Texture2D> resolved;
  ComPtr<ID3D11ShaderResourceView> resolvedView;
  DXGI_FORMAT resolveFormat = DXGI_FORMAT_UNKNOWN;  // set while `texture` is multisampled
};

// Everything the source made belongs to the device binding it was made in: in a later one it all
// goes but the texture (the window's own reference), which is checked again on the new device.
// The one step that takes a source to a new binding, at the frame's start and when the frame
// itself binds the texture's device.
void FollowBinding(const BlitPipeline& pipeline, FrameSource& source);

// The window's source with the texture to show now (null when there is none), taken from the
// window's slot; made on first use, taken to the pipeline's device binding (FollowBinding).
FrameSource& TakeTexture(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot);

// What the blit samples this frame from the source's texture, resolving a multisampled one on the
// pipeline's context; null when it cannot be drawn. A new texture is checked here once.
ID3D11ShaderResourceView* ViewForFrame(const BlitPipeline& pipeline, FrameSource& source);

}  // namespace orvik
