// Capture and restore of the engine's pipeline state around a frame, piece by piece in the same
// order both ways.
#include "render/pipeline_state_backup.h"

namespace orvik {
namespace {

// Takes over the reference a Get call returned into a plain array. The slot is emptied first: the
// mingw-w64 Attach keeps what a slot holds when it is the same object, which would leak the new reference.
template <typename T>
void TakeReturned(ComPtr<T>& slot, T* returned) {
  slot.Reset();
  slot.Attach(returned);
}

// Each stage's get and set, as the context spells them for that stage's shader type.
template <typename Shader>
using GetShaderCall = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(Shader**, ID3D11ClassInstance**, UINT*);
template <typename Shader>
using SetShaderCall = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(Shader*, ID3D11ClassInstance* const*, UINT);

template <typename Shader>
void CaptureStage(ID3D11DeviceContext* context, GetShaderCall<Shader> get, ShaderStageBinding<Shader>& stage) {
  ID3D11ClassInstance* instances[D3D11_SHADER_MAX_INTERFACES] = {};
  UINT count = D3D11_SHADER_MAX_INTERFACES;
  (context->*get)(stage.shader.ReleaseAndGetAddressOf(), instances, &count);
  // A runtime that does not answer the count leaves it as it was: then the instances it returned end
  // where the nulls begin.
  if (count >= D3D11_SHADER_MAX_INTERFACES) {
    count = D3D11_SHADER_MAX_INTERFACES;
    while (count > 0 && instances[count - 1] == nullptr) --count;
  }
  stage.instances.resize(count);
  for (UINT i = 0; i < count; ++i) TakeReturned(stage.instances[i], instances[i]);
}

// A stage that is nearly always empty: the program alone is asked for, and its class instances only
// when there is one.
template <typename Shader>
void CaptureRareStage(ID3D11DeviceContext* context, GetShaderCall<Shader> get, ShaderStageBinding<Shader>& stage) {
  stage.instances.clear();
  (context->*get)(stage.shader.ReleaseAndGetAddressOf(), nullptr, nullptr);
  if (stage.shader) CaptureStage(context, get, stage);
}

template <typename Shader>
void RestoreStage(ID3D11DeviceContext* context, SetShaderCall<Shader> set, const ShaderStageBinding<Shader>& stage) {
  const auto count = static_cast<UINT>(stage.instances.size());
  if (count == 0) {
    (context->*set)(stage.shader.Get(), nullptr, 0);
    return;
  }
  ID3D11ClassInstance* instances[D3D11_SHADER_MAX_INTERFACES] = {};
  for (UINT i = 0; i < count; ++i) instances[i] = stage.instances[i].Get();
  (context->*set)(stage.shader.Get(), instances, count);
}

template <typename Shader>
void RestoreRareStage(ID3D11DeviceContext* context, SetShaderCall<Shader> set,
                      const ShaderStageBinding<Shader>& stage) {
  if (stage.shader) RestoreStage(context, set, stage);
}

template <typename Shader>
void UnbindRareStage(ID3D11DeviceContext* context, SetShaderCall<Shader> set, const ShaderStageBinding<Shader>& stage) {
  if (stage.shader) (context->*set)(nullptr, nullptr, 0);
}

}  // namespace

void PipelineStateBackup::Capture(ID3D11DeviceContext* context) {
  ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
  context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, depthStencilView.ReleaseAndGetAddressOf());
  for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
    TakeReturned(renderTargetViews[i], views[i]);
  }
  viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
  context->RSGetViewports(&viewportCount, viewports);
  CaptureStage(context, &ID3D11DeviceContext::VSGetShader, vertexStage);
  CaptureRareStage(context, &ID3D11DeviceContext::HSGetShader, hullStage);
  CaptureRareStage(context, &ID3D11DeviceContext::DSGetShader, domainStage);
  CaptureRareStage(context, &ID3D11DeviceContext::GSGetShader, geometryStage);
  CaptureStage(context, &ID3D11DeviceContext::PSGetShader, pixelStage);
  context->VSGetConstantBuffers(0, 1, vsConstantBuffer.ReleaseAndGetAddressOf());
  context->IAGetInputLayout(inputLayout.ReleaseAndGetAddressOf());
  context->IAGetPrimitiveTopology(&topology);
  context->PSGetShaderResources(0, 1, psShaderResource.ReleaseAndGetAddressOf());
  context->PSGetSamplers(0, 1, psSampler.ReleaseAndGetAddressOf());
  context->OMGetBlendState(blendState.ReleaseAndGetAddressOf(), blendFactor, &sampleMask);
  context->RSGetState(rasterizerState.ReleaseAndGetAddressOf());
}

void PipelineStateBackup::UnbindUnusedStages(ID3D11DeviceContext* context) const {
  UnbindRareStage(context, &ID3D11DeviceContext::HSSetShader, hullStage);
  UnbindRareStage(context, &ID3D11DeviceContext::DSSetShader, domainStage);
  UnbindRareStage(context, &ID3D11DeviceContext::GSSetShader, geometryStage);
}

void PipelineStateBackup::Restore(ID3D11DeviceContext* context) const {
  ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
  for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) views[i] = renderTargetViews[i].Get();
  context->OMSetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, depthStencilView.Get());
  context->RSSetViewports(viewportCount, viewports);
  RestoreStage(context, &ID3D11DeviceContext::VSSetShader, vertexStage);
  RestoreRareStage(context, &ID3D11DeviceContext::HSSetShader, hullStage);
  RestoreRareStage(context, &ID3D11DeviceContext::DSSetShader, domainStage);
  RestoreRareStage(context, &ID3D11DeviceContext::GSSetShader, geometryStage);
  RestoreStage(context, &ID3D11DeviceContext::PSSetShader, pixelStage);
  ID3D11Buffer* vsConstants = vsConstantBuffer.Get();
  context->VSSetConstantBuffers(0, 1, &vsConstants);
  context->IASetInputLayout(inputLayout.Get());
  context->IASetPrimitiveTopology(topology);
  ID3D11ShaderResourceView* shaderResource = psShaderResource.Get();
  context->PSSetShaderResources(0, 1, &shaderResource);
  ID3D11SamplerState* sampler = psSampler.Get();
  context->PSSetSamplers(0, 1, &sampler);
  context->OMSetBlendState(blendState.Get(), blendFactor, sampleMask);
  context->RSSetState(rasterizerState.Get());
}

void ComputeStageBackup::Capture(ID3D11DeviceContext* context) {
  CaptureRareStage(context, &ID3D11DeviceContext::CSGetShader, stage);
}

void ComputeStageBackup::Restore(ID3D11DeviceContext* context) const {
  RestoreRareStage(context, &ID3D11DeviceContext::CSSetShader, stage);
}

}  // namespace orvik
