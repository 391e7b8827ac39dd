// Building and releasing the shared blit objects on the engine's device, with the overlay on top;
// a second binding of the bound device builds nothing, another device is let go of first.
#include "render/blit_pipeline.h"

#include <windows.h>

#include "overlay/overlay.h"
#include "render/blit_shaders.h"
#include "render/failed_call.h"
#include "render/shader_compiler.h"

namespace orvik {
namespace {

// An object that cannot be made stays null, and the blit draws without it.
void CreateFixedStates(ID3D11Device* device, BlitPipeline& pipeline) {
  constexpr FailureKind kind = FailureKind::BlitObjects;
  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  sampler.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.MaxLOD = D3D11_FLOAT32_MAX;
  ReportIfFailed(device->CreateSamplerState(&sampler, pipeline.sampler.ReleaseAndGetAddressOf()), kind,
                 "CreateSamplerState");

  D3D11_BLEND_DESC blend{};
  blend.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  ReportIfFailed(device->CreateBlendState(&blend, pipeline.blendState.ReleaseAndGetAddressOf()), kind,
                 "CreateBlendState");

  D3D11_RASTERIZER_DESC rasterizer{};
  rasterizer.FillMode = D3D11_FILL_SOLID;
  rasterizer.CullMode = D3D11_CULL_NONE;
  ReportIfFailed(device->CreateRasterizerState(&rasterizer, pipeline.rasterizerState.ReleaseAndGetAddressOf()), kind,
                 "CreateRasterizerState");

  D3D11_BUFFER_DESC constants{};
  constants.ByteWidth = 16;
  constants.Usage = D3D11_USAGE_DYNAMIC;
  constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  constants.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  ReportIfFailed(device->CreateBuffer(&constants, nullptr, pipeline.uvConstantBuffer.ReleaseAndGetAddressOf()), kind,
                 "CreateBuffer");
  pipeline.uvRectInBuffer.reset();
}

}  // namespace

Guarded<BlitPipeline>& Graphics() {
  // Never destroyed: at process exit the system reclaims it, and releasing into graphics modules
  // that may already be gone would crash the game on its way out.
  static Guarded<BlitPipeline>* pipeline = new Guarded<BlitPipeline>();
  return *pipeline;
}

void InitGraphics(const GraphicsAccess& access, ID3D11Device* device) {
  BlitPipeline& pipeline = *access;
  if (device == nullptr) return;
  pipeline.deviceFromTexture = false;  // the frame that takes a texture's device says so afterwards
  // The engine may hand the device at load and then announce it again: one set of objects and one
  // overlay context per binding. The held context keeps the bound device alive, so an equal pointer
  // is the same device.
  // A lost device is bound afresh even when the engine hands the same pointer again.
  if (device == pipeline.device && !pipeline.deviceLost) return;
  if (pipeline.device != nullptr) ShutdownGraphics(access);
  pipeline.deviceLost = false;

  pipeline.device = device;
  ++pipeline.generation;
  device->GetImmediateContext(pipeline.context.ReleaseAndGetAddressOf());

  ComPtr<ID3DBlob> vertexCode;
  ComPtr<ID3DBlob> pixelCode;
  if (!CompileShader(kBlitVertexShader, kBlitVertexShaderLength, "BlitVS", "vs_5_0", FailureKind::BlitShader,
                     vertexCode)) {
    return;
  }
  if (!CompileShader(kBlitPixelShader, kBlitPixelShaderLength, "BlitPS", "ps_5_0", FailureKind::BlitShader,
                     pixelCode)) {
    return;
  }

  ReportIfFailed(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                                            pipeline.vertexShader.ReleaseAndGetAddressOf()),
                 FailureKind::BlitObjects, "CreateVertexShader");
  ReportIfFailed(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                                           pipeline.pixelShader.ReleaseAndGetAddressOf()),
                 FailureKind::BlitObjects, "CreatePixelShader");
  CreateFixedStates(device, pipeline);
  InitOverlay(device, pipeline.context.Get());
}

void ShutdownGraphics(const GraphicsAccess& access) {
  BlitPipeline& pipeline = *access;
  ShutdownOverlay();
  pipeline.vertexShader.Reset();
  pipeline.pixelShader.Reset();
  pipeline.uvConstantBuffer.Reset();
  pipeline.uvRectInBuffer.reset();
  pipeline.sampler.Reset();
  pipeline.blendState.Reset();
  pipeline.rasterizerState.Reset();
  pipeline.context.Reset();
  pipeline.device = nullptr;
  pipeline.deviceFromTexture = false;
}

}  // namespace orvik
