// Capture and restore of the engine's pipeline state around a blit, piece by piece in the same
// order both ways.
#include "pipeline_state_backup.h"

namespace orvik {

void PipelineStateBackup::Capture(ID3D11DeviceContext* context) {
  ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
  context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, depthStencilView.Put());
  for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
    renderTargetViews[i] = ComPtr<ID3D11RenderTargetView>::Adopt(views[i]);
  }
  viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
  context->RSGetViewports(&viewportCount, viewports);
  context->VSGetShader(vertexShader.Put(), nullptr, nullptr);
  context->VSGetConstantBuffers(0, 1, vsConstantBuffer.Put());
  context->PSGetShader(pixelShader.Put(), nullptr, nullptr);
  context->IAGetInputLayout(inputLayout.Put());
  context->IAGetPrimitiveTopology(&topology);
  context->PSGetShaderResources(0, 1, psShaderResource[0].Put());
  context->PSGetSamplers(0, 1, psSampler[0].Put());
  context->OMGetBlendState(blendState.Put(), blendFactor, &sampleMask);
  context->RSGetState(rasterizerState.Put());
  context->OMGetDepthStencilState(depthStencilState.Put(), &stencilRef);
}

void PipelineStateBackup::Restore(ID3D11DeviceContext* context) const {
  ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
  for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) views[i] = renderTargetViews[i].Get();
  context->OMSetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, depthStencilView.Get());
  context->RSSetViewports(viewportCount, viewports);
  context->VSSetShader(vertexShader.Get(), nullptr, 0);
  ID3D11Buffer* constantBuffer = vsConstantBuffer.Get();
  context->VSSetConstantBuffers(0, 1, &constantBuffer);
  context->PSSetShader(pixelShader.Get(), nullptr, 0);
  context->IASetInputLayout(inputLayout.Get());
  context->IASetPrimitiveTopology(topology);
  ID3D11ShaderResourceView* shaderResource = psShaderResource[0].Get();
  context->PSSetShaderResources(0, 1, &shaderResource);
  ID3D11SamplerState* sampler = psSampler[0].Get();
  context->PSSetSamplers(0, 1, &sampler);
  context->OMSetBlendState(blendState.Get(), blendFactor, sampleMask);
  context->RSSetState(rasterizerState.Get());
  context->OMSetDepthStencilState(depthStencilState.Get(), stencilRef);
}

}  // namespace orvik
