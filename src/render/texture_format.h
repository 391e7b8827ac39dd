// The format a view of the game's texture is made in: typeless colour formats get a fixed typed
// form (plain UNORM for 8-bit ones, so stored values reach the window unconverted); every other
// format is used as it is.
#pragma once

#include <dxgiformat.h>

namespace orvik {

constexpr DXGI_FORMAT ViewFormatFor(DXGI_FORMAT textureFormat) {
  switch (textureFormat) {
    case DXGI_FORMAT_R32G32B32A32_TYPELESS:
      return DXGI_FORMAT_R32G32B32A32_FLOAT;
    case DXGI_FORMAT_R16G16B16A16_TYPELESS:
      return DXGI_FORMAT_R16G16B16A16_FLOAT;
    case DXGI_FORMAT_R32G32_TYPELESS:
      return DXGI_FORMAT_R32G32_FLOAT;
    case DXGI_FORMAT_R10G10B10A2_TYPELESS:
      return DXGI_FORMAT_R10G10B10A2_UNORM;
    case DXGI_FORMAT_R8G8B8A8_TYPELESS:
      return DXGI_FORMAT_R8G8B8A8_UNORM;
    case DXGI_FORMAT_B8G8R8A8_TYPELESS:
      return DXGI_FORMAT_B8G8R8A8_UNORM;
    default:
      return textureFormat;
  }
}

}  // namespace orvik
