// The read-back of a window's composed frames for its viewers. The render thread only copies (on the
// GPU), maps with DO_NOT_WAIT and unmaps; the encoder reads the mapped rows on its own thread until it
// has published the picture, and a later render event unmaps them.
#include "render/remote_capture.h"

#include <algorithm>

#include "render/failed_call.h"

namespace orvik {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr DXGI_FORMAT kPictureFormat = DXGI_FORMAT_R8G8B8A8_UNORM;  // the chains' and the target's

using Holds = RemoteCapture::Staging::Holds;

// A single-sampled texture of one level in the pictures' format, for the GPU alone.
D3D11_TEXTURE2D_DESC PictureDesc(UINT width, UINT height) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = kPictureFormat;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  return desc;
}

bool EncoderBusy(const RemoteCapture& capture) { return capture.encoder && capture.encoder->Busy(); }

// The staging texture the encoder has finished with goes back to the ring.
void UnmapFinished(const BlitPipeline& pipeline, RemoteCapture& capture) {
  if (EncoderBusy(capture)) return;
  for (RemoteCapture::Staging& staging : capture.ring) {
    if (staging.holds != Holds::Mapped) continue;
    pipeline.context->Unmap(staging.texture.Get(), 0);
    staging.holds = Holds::Nothing;
  }
}

RemoteCapture::Staging* OldestCopy(RemoteCapture& capture) {
  RemoteCapture::Staging* oldest = nullptr;
  for (RemoteCapture::Staging& staging : capture.ring) {
    if (staging.holds == Holds::Copy && (oldest == nullptr || staging.order < oldest->order)) oldest = &staging;
  }
  return oldest;
}

// The oldest copy that the GPU has finished goes to the encoder; a copy not finished waits.
void MapReadyCopy(const BlitPipeline& pipeline, WindowState& state, RemoteCapture& capture) {
  if (EncoderBusy(capture)) return;
  RemoteCapture::Staging* staging = OldestCopy(capture);
  if (staging == nullptr) return;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  const HRESULT result =
      pipeline.context->Map(staging->texture.Get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped);
  if (result == DXGI_ERROR_WAS_STILL_DRAWING) return;
  if (ReportIfFailed(result, FailureKind::RemoteReadBack, "Map")) {
    staging->holds = Holds::Nothing;
    return;
  }
  if (!capture.encoder) capture.encoder = std::make_unique<PictureEncoder>(state.remote);
  staging->holds = Holds::Mapped;
  capture.encoder->Encode(FrameInMemory{static_cast<const uint8_t*>(mapped.pData), mapped.RowPitch, staging->width,
                                        staging->height, staging->composedAtNs});
}

// Where the next copy goes: an empty slot, else the oldest copy, which is then skipped.
RemoteCapture::Staging* SlotForCopy(RemoteCapture& capture) {
  for (RemoteCapture::Staging& staging : capture.ring) {
    if (staging.holds == Holds::Nothing) return &staging;
  }
  return OldestCopy(capture);
}

bool FitStaging(const BlitPipeline& pipeline, RemoteCapture::Staging& staging, int32_t width, int32_t height) {
  if (staging.texture && staging.width == width && staging.height == height) return true;
  staging.texture.Reset();
  D3D11_TEXTURE2D_DESC desc = PictureDesc(static_cast<UINT>(width), static_cast<UINT>(height));
  desc.Usage = D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  if (ReportIfFailed(pipeline.device->CreateTexture2D(&desc, nullptr, staging.texture.ReleaseAndGetAddressOf()),
                     FailureKind::RemoteReadBack, "CreateTexture2D(staging)")) {
    return false;
  }
  staging.width = width;
  staging.height = height;
  return true;
}

}  // namespace

void RemoteCaptureDeleter::operator()(RemoteCapture* capture) const noexcept { delete capture; }

void LookAfterRemoteView(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot) {
  RemoteCapture* capture = slot.remote.get();
  const bool viewers = state.remote.Viewers() > 0;
  if (capture != nullptr && capture->generation != pipeline.generation && !EncoderBusy(*capture)) {
    // Made in an earlier device binding: nothing of it is used again (its maps end with it).
    ReleaseRemoteCapture(state, slot);
    capture = nullptr;
  }
  if (capture == nullptr) {
    if (!viewers || slot.contentWindowDestroyed || pipeline.device == nullptr) return;
    slot.remote.reset(new RemoteCapture());
    capture = slot.remote.get();
    capture->generation = pipeline.generation;
    state.remoteCaptureHeld.store(true);
  }
  if (capture->generation != pipeline.generation) return;  // waits for the encoder to finish
  UnmapFinished(pipeline, *capture);
  if (!viewers) {
    if (!EncoderBusy(*capture)) ReleaseRemoteCapture(state, slot);
    return;
  }
  MapReadyCopy(pipeline, state, *capture);
}

ID3D11RenderTargetView* UnshownTarget(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot) {
  RemoteCapture* capture = slot.remote.get();
  if (capture == nullptr || capture->generation != pipeline.generation) return nullptr;
  const auto width = static_cast<UINT>(state.pictureWidth.load());
  const auto height = static_cast<UINT>(state.pictureHeight.load());
  if (capture->unshown) {
    D3D11_TEXTURE2D_DESC desc{};
    capture->unshown->GetDesc(&desc);
    if (desc.Width == width && desc.Height == height) return capture->unshownView.Get();
    capture->unshownView.Reset();
    capture->unshown.Reset();
  }
  D3D11_TEXTURE2D_DESC desc = PictureDesc(width, height);
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  if (ReportIfFailed(pipeline.device->CreateTexture2D(&desc, nullptr, capture->unshown.ReleaseAndGetAddressOf()),
                     FailureKind::RemoteTarget, "CreateTexture2D") ||
      ReportIfFailed(pipeline.device->CreateRenderTargetView(capture->unshown.Get(), nullptr,
                                                             capture->unshownView.ReleaseAndGetAddressOf()),
                     FailureKind::RemoteTarget, "CreateRenderTargetView")) {
    capture->unshown.Reset();
    capture->unshownView.Reset();
    return nullptr;
  }
  return capture->unshownView.Get();
}

void CaptureForViewers(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot,
                       ID3D11RenderTargetView* drawn, int32_t width, int32_t height, int64_t composedAtNs) {
  RemoteCapture* capture = slot.remote.get();
  if (capture == nullptr || capture->generation != pipeline.generation || drawn == nullptr) return;
  const int32_t rate = state.remote.FramesPerSecond();
  if (rate <= 0 || state.remote.Viewers() <= 0) return;
  // The viewers' rate on the window's frames, which come at their own (jittering) times: a frame a
  // quarter of an interval early still counts, the next is due one interval after the one this
  // copy stood for (so the average holds), or afresh after a pause.
  const int64_t interval = kNsPerSecond / rate;
  if (composedAtNs + interval / 4 < capture->nextCopyNs) return;
  capture->nextCopyNs = std::max(capture->nextCopyNs + interval, composedAtNs + interval * 3 / 4);
  RemoteCapture::Staging* staging = SlotForCopy(*capture);
  if (staging == nullptr || !FitStaging(pipeline, *staging, width, height)) return;
  ComPtr<ID3D11Resource> picture;
  drawn->GetResource(picture.ReleaseAndGetAddressOf());
  if (!picture) return;
  pipeline.context->CopyResource(staging->texture.Get(), picture.Get());
  staging->holds = Holds::Copy;
  staging->order = ++capture->copies;
  staging->composedAtNs = composedAtNs;
}

void ReleaseRemoteCapture(WindowState& state, PresentSlot& slot) {
  slot.remote.reset();  // the encoder ends first, then the textures
  state.remoteCaptureHeld.store(false);
}

}  // namespace orvik
