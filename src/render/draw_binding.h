// The pipeline for the frame's own draws (the blit's triangle, the overlay layer's quads), bound in
// one place, so that every draw sets only what the frame's state backup puts back.
#pragma once

#include <d3d11.h>

namespace orvik {

// What the frame's first draw, the blit, binds for every draw after it: the viewport over the whole
// target (depth 0 to 1), the pixel stage's s0, a rasterizer that culls nothing, and a triangle list
// made from the vertex index alone (no input layout, no vertex buffer). The layer and the UI renderer
// keep it (the renderer puts back what it changes).
struct FrameStages {
  float width = 0.0f;
  float height = 0.0f;
  ID3D11SamplerState* sampler = nullptr;
  ID3D11RasterizerState* rasterizer = nullptr;
};

// What each draw binds for itself. A null piece is bound as none. The render target is each draw's
// own choice; the hull, domain and geometry stages the frame has unbound
// (PipelineStateBackup::UnbindUnusedStages); no depth-stencil view is bound, so no depth or stencil
// test runs.
struct DrawProgram {
  ID3D11VertexShader* vertexShader = nullptr;
  ID3D11Buffer* vertexConstants = nullptr;  // the vertex stage's b0
  ID3D11PixelShader* pixelShader = nullptr;
  ID3D11ShaderResourceView* pixelSource = nullptr;  // the pixel stage's t0
  ID3D11BlendState* blend = nullptr;                // none: the target is written, not blended
};

void BindFrameStages(ID3D11DeviceContext* context, const FrameStages& stages);
// The frame's blends never use the blend factor.
void BindDrawProgram(ID3D11DeviceContext* context, const DrawProgram& program);

}  // namespace orvik
