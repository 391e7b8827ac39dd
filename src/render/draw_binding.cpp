// The one binding of the frame's own draws: the pieces PipelineStateBackup captures, but the render
// targets and the stages the frame runs without.
#include "render/draw_binding.h"

namespace orvik {

void BindFrameStages(ID3D11DeviceContext* context, const FrameStages& stages) {
  const D3D11_VIEWPORT viewport{0.0f, 0.0f, stages.width, stages.height, 0.0f, 1.0f};
  context->RSSetViewports(1, &viewport);
  context->IASetInputLayout(nullptr);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context->PSSetSamplers(0, 1, &stages.sampler);
  context->RSSetState(stages.rasterizer);
}

void BindDrawProgram(ID3D11DeviceContext* context, const DrawProgram& program) {
  context->VSSetShader(program.vertexShader, nullptr, 0);
  context->PSSetShader(program.pixelShader, nullptr, 0);
  context->VSSetConstantBuffers(0, 1, &program.vertexConstants);
  context->PSSetShaderResources(0, 1, &program.pixelSource);
  context->OMSetBlendState(program.blend, nullptr, 0xFFFFFFFFu);
}

}  // namespace orvik
