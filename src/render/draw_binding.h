// The pipeline for one of the frame's own draws (the blit's triangle, the overlay layer's quads),
// bound in one place, so that every draw sets exactly what the frame's state backup puts back.
#pragma once

#include <d3d11.h>

namespace orvik {

// Everything a draw of the frame binds besides its render target, which each draw chooses (and the
// backup restores), and the hull, domain and geometry stages, which the frame has unbound
// (PipelineStateBackup::UnbindUnusedStages). A null piece is bound as none.
struct DrawBinding {
  float width = 0.0f;  // the viewport, from the target's corner, depth 0 to 1
  float height = 0.0f;
  ID3D11VertexShader* vertexShader = nullptr;
  ID3D11Buffer* vertexConstants = nullptr;  // the vertex stage's b0
  ID3D11PixelShader* pixelShader = nullptr;
  ID3D11ShaderResourceView* pixelSource = nullptr;  // the pixel stage's t0
  ID3D11SamplerState* sampler = nullptr;            // the pixel stage's s0
  ID3D11BlendState* blend = nullptr;                // none: the target is written, not blended
  ID3D11RasterizerState* rasterizer = nullptr;
  ID3D11DepthStencilState* depthStencil = nullptr;
};

// Binds `binding` for a triangle list made from the vertex index alone: no input layout, no vertex
// buffer. The blend factor is never used by the frame's blends; the stencil reference is 0.
void BindForDraw(ID3D11DeviceContext* context, const DrawBinding& binding);

}  // namespace orvik
