// What an engine leaves bound between its draws, for the benchmarks that put the plugin's frame after
// an engine's own: made once, bound (and drawn with) before each measured frame.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

namespace bench {

using Microsoft::WRL::ComPtr;

// What an engine leaves bound between its draws: two targets and depth, one viewport and scissor,
// vertex, pixel and compute programs, two of each slot the frame's draws use, an input layout and
// buffers, and its own fixed states.
struct EngineState {
  ComPtr<ID3D11RenderTargetView> targets[2];
  ComPtr<ID3D11DepthStencilView> depth;
  ComPtr<ID3D11VertexShader> vertexShader;
  ComPtr<ID3D11PixelShader> pixelShader;
  ComPtr<ID3D11ComputeShader> computeShader;
  ComPtr<ID3D11InputLayout> layout;
  ComPtr<ID3D11Buffer> constants[2];
  ComPtr<ID3D11Buffer> vertices[2];
  ComPtr<ID3D11Buffer> indices;
  ComPtr<ID3D11ShaderResourceView> resources[2];
  ComPtr<ID3D11SamplerState> samplers[2];
  ComPtr<ID3D11BlendState> blend;
  ComPtr<ID3D11RasterizerState> rasterizer;
  ComPtr<ID3D11DepthStencilState> depthStencil;

  bool Build(ID3D11Device* device, UINT width, UINT height);
  void Bind(ID3D11DeviceContext* context) const;
  // Bound, then one indexed draw (of nothing visible), as the engine's last draw before the event.
  void DrawFrame(ID3D11DeviceContext* context) const;

  UINT width = 0;
  UINT height = 0;
};

}  // namespace bench
