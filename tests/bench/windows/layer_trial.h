// Two ways to show an overlay at rest over the map, for the benchmark to weigh: the plugin's, the
// blit and then its layer blended in quads over the overlay's windows; and one full-window draw that
// samples the map and the layer together.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include "bare_window.h"

namespace bench {

using Microsoft::WRL::ComPtr;

class LayerTrial {
 public:
  // A layer of the window's size holding the toolbar's and the compass's patches of premultiplied
  // colour, clear elsewhere, and the quads that cover the two.
  bool Init(ID3D11Device* device, const BareBlit& blit, int width, int height);
  // The blit, then the layer's quads blended over it, as the plugin's frame at rest; then Present.
  void TwoPassFrame(ID3D11DeviceContext* context, BareTarget& target) const;
  // One triangle: the map sampled, the layer's texel put over it; then Present.
  void OnePassFrame(ID3D11DeviceContext* context, BareTarget& target) const;

 private:
  const BareBlit* blit_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ComPtr<ID3D11ShaderResourceView> layer_;
  ComPtr<ID3D11Buffer> quads_;
  ComPtr<ID3D11VertexShader> quadShader_;
  ComPtr<ID3D11PixelShader> blendShader_;
  ComPtr<ID3D11PixelShader> combinedShader_;
  ComPtr<ID3D11BlendState> over_;
};

}  // namespace bench
