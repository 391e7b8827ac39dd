// Textures for the Windows test programs: colours as texels, textures of given texels on a device,
// multisampled textures drawn by a pixel shader, and a device of the test's own for programs that
// load the plugin without the engine stand-in.
#pragma once

#include <d3d11.h>

#include <d3dcompiler.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine_host.h"

namespace textures {

using Microsoft::WRL::ComPtr;

// A device of the test's own, on the same adapter the engine stand-in uses.
inline ComPtr<ID3D11Device> NewDevice() {
  ComPtr<ID3D11Device> device;
  D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                    device.ReleaseAndGetAddressOf(), nullptr, nullptr);
  return device;
}

// 0xRRGGBB as an R8G8B8A8 texel (red in the lowest byte), fully opaque.
constexpr uint32_t Rgba8(uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// A 2D texture of one mip level on `device`, bindable as a shader resource, with `texels` as its
// content (rows `rowPitch` bytes apart; null leaves it undefined).
inline ComPtr<ID3D11Texture2D> Create(ID3D11Device* device, DXGI_FORMAT format, UINT width, UINT height,
                                      const void* texels, UINT rowPitch) {
  return orvik::host::CreateShaderTexture(device, format, width, height, texels, rowPitch);
}

// A `side` x `side` R8G8B8A8 texture of one colour.
inline ComPtr<ID3D11Texture2D> Solid(ID3D11Device* device, uint32_t rgb, UINT side = 4) {
  const std::vector<uint32_t> texels(static_cast<size_t>(side) * side, Rgba8(rgb));
  return Create(device, DXGI_FORMAT_R8G8B8A8_UNORM, side, side, texels.data(), side * 4);
}

// A `side` x `side` multisampled render target in `format` (`samples` per pixel), filled through a
// render-target view in `viewFormat` by `pixelShader`: HLSL whose `main` takes the pixel's
// SV_Position and returns its colour. Drawn on `context`, the device's immediate context, on the
// thread that may use it; the context is left with no render target, shaders or rasterizer state of its own.
// Null when the device cannot make it.
inline ComPtr<ID3D11Texture2D> Multisampled(ID3D11Device* device, ID3D11DeviceContext* context, DXGI_FORMAT format,
                                            DXGI_FORMAT viewFormat, UINT side, UINT samples, const char* pixelShader) {
  UINT quality = 0;
  if (FAILED(device->CheckMultisampleQualityLevels(viewFormat, samples, &quality)) || quality == 0) return nullptr;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = desc.Height = side;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc = {samples, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  ComPtr<ID3D11Texture2D> texture;
  if (FAILED(device->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf()))) return nullptr;
  D3D11_RENDER_TARGET_VIEW_DESC targetDesc{};
  targetDesc.Format = viewFormat;
  targetDesc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DMS;
  ComPtr<ID3D11RenderTargetView> target;
  if (FAILED(device->CreateRenderTargetView(texture.Get(), &targetDesc, target.ReleaseAndGetAddressOf())))
    return nullptr;

  // One triangle over the whole target, from the vertex index alone.
  static const char kVertexShader[] =
      "float4 main(uint id : SV_VertexID) : SV_Position {\n"
      "  float2 base = float2((id & 2u) ? 2.f : 0.f, (id & 1u) ? 2.f : 0.f);\n"
      "  return float4(base.x * 2.f - 1.f, 1.f - base.y * 2.f, 0.f, 1.f);\n"
      "}\n";
  ComPtr<ID3DBlob> vertexCode, pixelCode;
  if (FAILED(D3DCompile(kVertexShader, sizeof kVertexShader - 1, "TestVS", nullptr, nullptr, "main", "vs_5_0", 0, 0,
                        vertexCode.ReleaseAndGetAddressOf(), nullptr)) ||
      FAILED(D3DCompile(pixelShader, std::strlen(pixelShader), "TestPS", nullptr, nullptr, "main", "ps_5_0", 0, 0,
                        pixelCode.ReleaseAndGetAddressOf(), nullptr))) {
    return nullptr;
  }
  ComPtr<ID3D11VertexShader> vertex;
  ComPtr<ID3D11PixelShader> pixel;
  device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                             vertex.ReleaseAndGetAddressOf());
  device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                            pixel.ReleaseAndGetAddressOf());
  // The triangle runs counter-clockwise: the default state would cull it.
  D3D11_RASTERIZER_DESC rasterizerDesc{};
  rasterizerDesc.FillMode = D3D11_FILL_SOLID;
  rasterizerDesc.CullMode = D3D11_CULL_NONE;
  ComPtr<ID3D11RasterizerState> rasterizer;
  device->CreateRasterizerState(&rasterizerDesc, rasterizer.ReleaseAndGetAddressOf());
  if (!vertex || !pixel || !rasterizer) return nullptr;

  ID3D11RenderTargetView* targets[] = {target.Get()};
  context->OMSetRenderTargets(1, targets, nullptr);
  const D3D11_VIEWPORT viewport{0.0f, 0.0f, static_cast<float>(side), static_cast<float>(side), 0.0f, 1.0f};
  context->RSSetViewports(1, &viewport);
  context->IASetInputLayout(nullptr);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context->VSSetShader(vertex.Get(), nullptr, 0);
  context->PSSetShader(pixel.Get(), nullptr, 0);
  context->RSSetState(rasterizer.Get());
  context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
  context->OMSetDepthStencilState(nullptr, 0);
  context->Draw(3, 0);
  context->OMSetRenderTargets(0, nullptr, nullptr);
  context->VSSetShader(nullptr, nullptr, 0);
  context->PSSetShader(nullptr, nullptr, 0);
  context->RSSetState(nullptr);
  context->Flush();
  return texture;
}

// A device of the test's own with one texture to hand to the plugin, refilled between frames. The
// plugin loaded without the engine takes its device from this texture at the first frame.
struct OwnDevice {
  static constexpr UINT kSide = 16;
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  ComPtr<ID3D11Texture2D> texture;

  bool Create() {
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                 device.ReleaseAndGetAddressOf(), nullptr, context.ReleaseAndGetAddressOf()))) {
      return false;
    }
    texture = Solid(device.Get(), 0x000000, kSide);
    return static_cast<bool>(texture);
  }
  // Fills the texture with one colour, 0xRRGGBB.
  void Fill(uint32_t rgb) {
    const std::vector<uint32_t> texels(kSide * kSide, Rgba8(rgb));
    context->UpdateSubresource(texture.Get(), 0, nullptr, texels.data(), kSide * 4, 0);
  }
};

}  // namespace textures
