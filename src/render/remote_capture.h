// A window's pictures for its remote view's viewers: the composed frame copied into a ring of staging
// textures, mapped a frame later without waiting, and handed to the window's encoder thread; and the
// window's own target, drawn into while only viewers look. With no viewer nothing of it exists.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <memory>

#include "plugin/window_state.h"
#include "render/blit_pipeline.h"
#include "render/picture_encoder.h"

namespace orvik {

using Microsoft::WRL::ComPtr;

inline constexpr std::size_t kStagingRing = 3;

}  // namespace orvik

struct orvik::RemoteCapture {
  // The device binding everything here was made in.
  uint64_t generation = 0;
  struct Staging {
    enum class Holds { Nothing, Copy, Mapped };  // a copy on its way; mapped and read by the encoder
    ComPtr<ID3D11Texture2D> texture;
    int32_t width = 0;
    int32_t height = 0;
    Holds holds = Holds::Nothing;
    uint64_t order = 0;  // of its copy, to find the oldest
    int64_t composedAtNs = 0;
  };
  std::array<Staging, kStagingRing> ring;
  uint64_t copies = 0;
  int64_t nextCopyNs = 0;  // the viewers' rate, when the window composes faster
  // Drawn into instead of the chain while only viewers look (the window is minimised or unseen).
  ComPtr<ID3D11Texture2D> unshown;
  ComPtr<ID3D11RenderTargetView> unshownView;
  // Last: it ends first, before the textures whose memory it may be reading.
  std::unique_ptr<PictureEncoder> encoder;
};

namespace orvik {

// Render thread, with the graphics lock and the window's present lock held, at every render event of
// a window with viewers or with capture objects left: makes the capture when the first viewer comes,
// unmaps what the encoder has finished, maps the oldest copy that is ready (without waiting; one not
// ready waits for a later event, and a copy left behind by the ring is skipped) and hands it to the
// encoder; lets everything go once no viewer is left and the encoder is done.
void LookAfterRemoteView(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot);

// The target a frame is drawn into while only viewers look, of the picture size; null when none
// could be made. Same thread and locks.
ID3D11RenderTargetView* UnshownTarget(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot);

// After the frame is drawn into `drawn` (`width` by `height`): copies it into the ring for the viewers
// when the viewers' rate asks for one. Same thread and locks.
void CaptureForViewers(const BlitPipeline& pipeline, WindowState& state, PresentSlot& slot,
                       ID3D11RenderTargetView* drawn, int32_t width, int32_t height, int64_t composedAtNs);

// Lets the capture go from the render thread or the window thread (the chain's release).
void ReleaseRemoteCapture(WindowState& state, PresentSlot& slot);

}  // namespace orvik
