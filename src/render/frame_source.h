// Each window's view of the game's texture on the bound device, kept while the texture stays the
// same: a multisampled texture is resolved into a texture of the window's own, and a texture of
// another device than the engine's is refused.
#pragma once

#include <d3d11.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "com_ptr.h"
#include "frame_texture.h"
#include "window_state.h"

namespace orvik {

// What the game's textures are from now on, as TextureApiNow reports it: set by the engine hooks at
// every device binding and by the frame that takes the device from the game's texture.
void SetTextureApi(TextureApi api);

// One window's objects for showing the game's texture.
struct FrameSource {
  std::weak_ptr<WindowState> window;  // expired: the window's record is gone, and this with it
  const WindowState* record = nullptr;
  ComPtr<ID3D11Texture2D> texture;               // the game's texture being shown, one reference of its own
  bool looked = false;                           // its device and format were checked since it came
  bool drawable = false;                         // the check found something to draw
  ComPtr<ID3D11ShaderResourceView> textureView;  // of a single-sampled `texture`
  // The single-sampled copy of a multisampled `texture`, resolved before every blit; kept for the
  // next multisampled texture of the same size and format, let go for any other.
  ComPtr<ID3D11Texture2D> resolved;
  ComPtr<ID3D11ShaderResourceView> resolvedView;
  DXGI_FORMAT resolveFormat = DXGI_FORMAT_UNKNOWN;  // set while `texture` is multisampled
};

// The frame sources of every window, kept in the shared pipeline under the graphics lock. All of
// them belong to the bound device: the pipeline clears them when the device binding ends.
class FrameSources {
 public:
  // The window's source with the texture to show now (null in it: nothing to show), taken from the
  // window's slot. Lets go of the sources of records that are gone, first.
  FrameSource& TakeTexture(WindowState& state);
  // What the blit samples this frame from the source's texture, resolving a multisampled one on
  // `context`; null when it cannot be drawn. A new texture is checked here once.
  static ID3D11ShaderResourceView* ViewForFrame(FrameSource& source, ID3D11Device* device,
                                                ID3D11DeviceContext* context);
  void Clear() { sources_.clear(); }
  // The source kept for `state`, or null; for looking on from tests.
  const FrameSource* Find(const WindowState& state) const;
  std::size_t Count() const { return sources_.size(); }

 private:
  std::vector<FrameSource> sources_;
};

}  // namespace orvik
