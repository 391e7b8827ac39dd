// The engine's pipeline state that a frame changes (the blit's and the overlay renderer's), taken
// before the frame and put back after it. Made fresh on the stack for every frame; each interface it
// names keeps one reference until the record is destroyed, so everything it binds back is still alive.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

namespace orvik {

using Microsoft::WRL::ComPtr;

// One shader stage's program with the class instances bound along with it.
template <typename Shader>
struct ShaderStageBinding {
  ComPtr<Shader> shader;
  UINT instanceCount = 0;
  ComPtr<ID3D11ClassInstance> instances[D3D11_SHADER_MAX_INTERFACES];
};

struct PipelineStateBackup {
  PipelineStateBackup() = default;
  PipelineStateBackup(const PipelineStateBackup&) = delete;
  PipelineStateBackup& operator=(const PipelineStateBackup&) = delete;

  void Capture(ID3D11DeviceContext* context);
  void Restore(ID3D11DeviceContext* context) const;

  // Fields in capture order; destruction gives the references up in reverse.
  ComPtr<ID3D11RenderTargetView> renderTargetViews[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
  ComPtr<ID3D11DepthStencilView> depthStencilView;
  UINT viewportCount = 0;
  D3D11_VIEWPORT viewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
  UINT scissorRectCount = 0;
  D3D11_RECT scissorRects[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
  ShaderStageBinding<ID3D11VertexShader> vertexStage;
  ShaderStageBinding<ID3D11HullShader> hullStage;
  ShaderStageBinding<ID3D11DomainShader> domainStage;
  ShaderStageBinding<ID3D11GeometryShader> geometryStage;
  ShaderStageBinding<ID3D11PixelShader> pixelStage;
  ShaderStageBinding<ID3D11ComputeShader> computeStage;
  ComPtr<ID3D11Buffer> vsConstantBuffer;
  ComPtr<ID3D11Buffer> psConstantBuffer;
  ComPtr<ID3D11InputLayout> inputLayout;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  ComPtr<ID3D11Buffer> vertexBuffer;  // slot 0, the only one the overlay's renderer binds
  UINT vertexStride = 0;
  UINT vertexOffset = 0;
  ComPtr<ID3D11Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  ComPtr<ID3D11ShaderResourceView> psShaderResource[1];
  ComPtr<ID3D11SamplerState> psSampler[1];
  ComPtr<ID3D11BlendState> blendState;
  float blendFactor[4] = {};
  UINT sampleMask = 0;
  ComPtr<ID3D11RasterizerState> rasterizerState;
  ComPtr<ID3D11DepthStencilState> depthStencilState;
  UINT stencilRef = 0;
};

}  // namespace orvik
