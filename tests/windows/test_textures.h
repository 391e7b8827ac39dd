// Textures for the Windows test programs: colours as texels, textures of given texels on a device,
// and a device of the test's own for programs that load the plugin without the engine stand-in.
#pragma once

#include <d3d11.h>

#include <cstdint>
#include <vector>

#include "com_ptr.h"
#include "engine_host.h"

namespace textures {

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

// A device of the test's own with one texture to hand to the plugin, refilled between frames. The
// plugin loaded without the engine takes its device from this texture at the first frame.
struct OwnDevice {
  static constexpr UINT kSide = 16;
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  ComPtr<ID3D11Texture2D> texture;

  bool Create() {
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                 device.Put(), nullptr, context.Put()))) {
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
