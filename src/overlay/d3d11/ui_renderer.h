// What the UI's renderer keeps of the state around its draws: the pieces it sets that every other draw
// of the frame takes from the blit (FrameStages), and those the frame's own state block does not hold.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

namespace orvik::overlay_backend {

// The vertex and index buffers, the scissor rectangles, the rasterizer and the pixel stage's s0,
// taken before the lists are drawn and put back after them, and the input layout set to none again
// (as the blit left it). Programs, the vertex stage's b0, the pixel stage's t0 and the blend are every
// draw's own (BindDrawProgram), and the frame's state block puts the engine's back.
struct UiStateBackup {
  void Capture(ID3D11DeviceContext* context);
  void Restore(ID3D11DeviceContext* context) const;

  Microsoft::WRL::ComPtr<ID3D11Buffer> vertexBuffer;
  UINT vertexStride = 0;
  UINT vertexOffset = 0;
  Microsoft::WRL::ComPtr<ID3D11Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  UINT scissorCount = 0;
  D3D11_RECT scissors[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
  Microsoft::WRL::ComPtr<ID3D11RasterizerState> rasterizer;
  Microsoft::WRL::ComPtr<ID3D11SamplerState> sampler;
};

}  // namespace orvik::overlay_backend
