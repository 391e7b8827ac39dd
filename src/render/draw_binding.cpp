// The one binding of the frame's own draws: the pieces PipelineStateBackup captures, in its order,
// but the render targets and the stages the frame runs without.
#include "render/draw_binding.h"

namespace orvik {

void BindForDraw(ID3D11DeviceContext* context, const DrawBinding& binding) {
  const D3D11_VIEWPORT viewport{0.0f, 0.0f, binding.width, binding.height, 0.0f, 1.0f};
  context->RSSetViewports(1, &viewport);
  context->VSSetShader(binding.vertexShader, nullptr, 0);
  context->PSSetShader(binding.pixelShader, nullptr, 0);
  context->VSSetConstantBuffers(0, 1, &binding.vertexConstants);
  context->IASetInputLayout(nullptr);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context->PSSetShaderResources(0, 1, &binding.pixelSource);
  context->PSSetSamplers(0, 1, &binding.sampler);
  const float blendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  context->OMSetBlendState(binding.blend, blendFactor, 0xFFFFFFFFu);
  context->RSSetState(binding.rasterizer);
  context->OMSetDepthStencilState(binding.depthStencil, 0);
}

}  // namespace orvik
