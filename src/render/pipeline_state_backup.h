// The engine's pipeline state that a frame's own draws change (the blit's, the overlay layer's and
// the UI renderer's), taken before the frame and put back after it. Made fresh on the stack for every
// frame; each interface it names keeps one reference until the record is destroyed, so everything it
// binds back is still alive.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <vector>

namespace orvik {

using Microsoft::WRL::ComPtr;

// One shader stage's program with the class instances bound along with it: none for nearly every
// program, and then nothing is allocated for them.
template <typename Shader>
struct ShaderStageBinding {
  ComPtr<Shader> shader;
  std::vector<ComPtr<ID3D11ClassInstance>> instances;
};

// Every piece the frame's draws set, and the hull, domain and geometry stages, which they run
// without. Pieces they never touch (other slots, the compute stage, vertex and index buffers, scissor
// rectangles) are neither read nor written here: the UI renderer restores what it sets of those
// itself, and its caller keeps the compute stage (ComputeStageBackup, overlay_renderer.cpp).
struct PipelineStateBackup {
  PipelineStateBackup() = default;
  PipelineStateBackup(const PipelineStateBackup&) = delete;
  PipelineStateBackup& operator=(const PipelineStateBackup&) = delete;

  void Capture(ID3D11DeviceContext* context);
  // Sets to none the hull, domain and geometry stages that Capture found bound, so that the frame's
  // draws run vertex to pixel only; a stage found empty costs nothing here or in Restore.
  void UnbindUnusedStages(ID3D11DeviceContext* context) const;
  void Restore(ID3D11DeviceContext* context) const;

  // Fields in capture order; destruction gives the references up in reverse.
  ComPtr<ID3D11RenderTargetView> renderTargetViews[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
  ComPtr<ID3D11DepthStencilView> depthStencilView;
  UINT viewportCount = 0;
  D3D11_VIEWPORT viewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
  ShaderStageBinding<ID3D11VertexShader> vertexStage;
  ShaderStageBinding<ID3D11HullShader> hullStage;
  ShaderStageBinding<ID3D11DomainShader> domainStage;
  ShaderStageBinding<ID3D11GeometryShader> geometryStage;
  ShaderStageBinding<ID3D11PixelShader> pixelStage;
  ComPtr<ID3D11Buffer> vsConstantBuffer;
  ComPtr<ID3D11InputLayout> inputLayout;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
  ComPtr<ID3D11ShaderResourceView> psShaderResource;
  ComPtr<ID3D11SamplerState> psSampler;
  ComPtr<ID3D11BlendState> blendState;
  float blendFactor[4] = {};
  UINT sampleMask = 0;
  ComPtr<ID3D11RasterizerState> rasterizerState;
};

// The compute stage alone, kept around the UI renderer, which sets it to none and does not put it
// back; read only on the frames that run the renderer.
struct ComputeStageBackup {
  void Capture(ID3D11DeviceContext* context);
  void Restore(ID3D11DeviceContext* context) const;

  ShaderStageBinding<ID3D11ComputeShader> stage;
};

}  // namespace orvik
