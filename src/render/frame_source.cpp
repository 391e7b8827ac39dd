// The game's texture made drawable for a window: its reference taken from the window's slot, its
// device and format checked once when it changes, its view kept, a multisampled one resolved into a
// texture of the window's own before each blit.
#include "render/frame_source.h"

#include <windows.h>

#include <utility>

#include "render/failed_call.h"
#include "render/texture_format.h"

namespace orvik {
namespace {

ComPtr<ID3D11ShaderResourceView> CreateView(ID3D11Device* device, ID3D11Texture2D* texture, DXGI_FORMAT format) {
  D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
  viewDesc.Format = format;
  viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  viewDesc.Texture2D.MostDetailedMip = 0;
  viewDesc.Texture2D.MipLevels = 1;
  ComPtr<ID3D11ShaderResourceView> view;
  if (ReportIfFailed(device->CreateShaderResourceView(texture, &viewDesc, view.ReleaseAndGetAddressOf()),
                     FailureKind::TextureView, "CreateShaderResourceView")) {
    view.Reset();
  }
  return view;
}

bool ResolvedFits(const FrameSource& source, const D3D11_TEXTURE2D_DESC& desc, DXGI_FORMAT format) {
  if (!source.resolved || !source.resolvedView) return false;
  D3D11_TEXTURE2D_DESC resolvedDesc{};
  source.resolved->GetDesc(&resolvedDesc);
  return resolvedDesc.Width == desc.Width && resolvedDesc.Height == desc.Height && resolvedDesc.Format == format;
}

// The device's word on resolving `format` where it gives one: some (Wine's among them) report none
// of the multisampling flags for formats they do multisample, and there the format decides.
bool Resolvable(ID3D11Device* device, DXGI_FORMAT format) {
  constexpr UINT kMultisampling = D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET |
                                  D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD | D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE;
  UINT support = 0;
  if (SUCCEEDED(device->CheckFormatSupport(format, &support)) && (support & kMultisampling) != 0) {
    return (support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE) != 0;
  }
  return ResolvesAsColour(format);
}

// The single-sampled copy the blit samples a multisampled texture through, in the format the view
// of a single-sampled texture would have: a typeless texture resolves as its typed form.
bool PrepareResolve(FrameSource& source, ID3D11Device* device, const D3D11_TEXTURE2D_DESC& desc) {
  const DXGI_FORMAT format = ViewFormatFor(desc.Format);
  source.resolveFormat = format;
  if (ResolvedFits(source, desc, format)) return true;
  source.resolvedView.Reset();
  source.resolved.Reset();
  if (!Resolvable(device, format)) {
    // A typeless format without a typed form, or an integer one: no resolve is defined for it.
    ReportFailure(FailureKind::TextureResolve, "CheckFormatSupport(MULTISAMPLE_RESOLVE)", DXGI_ERROR_UNSUPPORTED);
    return false;
  }
  D3D11_TEXTURE2D_DESC resolvedDesc{};
  resolvedDesc.Width = desc.Width;
  resolvedDesc.Height = desc.Height;
  resolvedDesc.MipLevels = 1;
  resolvedDesc.ArraySize = 1;
  resolvedDesc.Format = format;
  resolvedDesc.SampleDesc = {1, 0};
  resolvedDesc.Usage = D3D11_USAGE_DEFAULT;
  resolvedDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  if (ReportIfFailed(device->CreateTexture2D(&resolvedDesc, nullptr, source.resolved.ReleaseAndGetAddressOf()),
                     FailureKind::TextureResolve, "CreateTexture2D")) {
    source.resolved.Reset();
    return false;
  }
  source.resolvedView = CreateView(device, source.resolved.Get(), format);
  return static_cast<bool>(source.resolvedView);
}

// The check of a texture that has just come: whose device it is on, and how it can be sampled.
void Look(FrameSource& source, ID3D11Device* device) {
  source.looked = true;
  source.drawable = false;
  source.resolveFormat = DXGI_FORMAT_UNKNOWN;
  ComPtr<ID3D11Device> owner;
  source.texture->GetDevice(owner.ReleaseAndGetAddressOf());
  if (owner.Get() != device) {
    // Another device's texture cannot be read on the engine's context.
    ReportFailure(FailureKind::ForeignTexture, "GetDevice (the texture is not on the engine's device)", E_INVALIDARG);
    source.resolved.Reset();
    source.resolvedView.Reset();
    return;
  }
  D3D11_TEXTURE2D_DESC desc{};
  source.texture->GetDesc(&desc);
  if (desc.SampleDesc.Count > 1) {
    source.drawable = PrepareResolve(source, device, desc);
    return;
  }
  source.resolvedView.Reset();
  source.resolved.Reset();
  source.textureView = CreateView(device, source.texture.Get(), ViewFormatFor(desc.Format));
  source.drawable = static_cast<bool>(source.textureView);
}

}  // namespace

void FrameSourceDeleter::operator()(FrameSource* source) const noexcept { delete source; }

void FollowBinding(const BlitPipeline& pipeline, FrameSource& source) {
  if (source.generation == pipeline.generation) return;
  ComPtr<ID3D11Texture2D> shown = std::move(source.texture);
  source = FrameSource();
  source.generation = pipeline.generation;
  source.texture = std::move(shown);
}

FrameSource& TakeTexture(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot) {
  if (!slot.source) slot.source.reset(new FrameSource());
  FrameSource& source = *slot.source;
  FollowBinding(pipeline, source);
  void* shown = source.texture.Get();
  void* taken = state.frameTexture.TakeForFrame(shown);
  if (taken != shown) {
    source.texture.Attach(static_cast<ID3D11Texture2D*>(taken));
    source.textureView.Reset();
    source.looked = false;
    source.drawable = false;
  }
  return source;
}

ID3D11ShaderResourceView* ViewForFrame(const BlitPipeline& pipeline, FrameSource& source) {
  if (!source.texture) return nullptr;
  if (!source.looked) Look(source, pipeline.device);
  if (!source.drawable) return nullptr;
  if (source.resolveFormat == DXGI_FORMAT_UNKNOWN) return source.textureView.Get();
  pipeline.context->ResolveSubresource(source.resolved.Get(), 0, source.texture.Get(), 0, source.resolveFormat);
  return source.resolvedView.Get();
}

}  // namespace orvik
