// Frame composition and the render event that asks for it: the blit into the window's chain, the
// overlay, the present, all inside one capture and restore of the engine's state.
#include "render/compose_frame.h"

#include <d3d11.h>

#include <array>
#include <cstring>

#include "overlay/overlay.h"
#include "plugin/frame_rule.h"
#include "plugin/render_seam.h"
#include "plugin/window_registry.h"
#include "render/blit_pipeline.h"
#include "render/draw_binding.h"
#include "render/failed_call.h"
#include "render/frame_source.h"
#include "render/graphics_api.h"
#include "render/pipeline_state_backup.h"
#include "render/remote_capture.h"
#include "render/swap_chain.h"

namespace orvik {
namespace {

void WriteUvRect(BlitPipeline& pipeline, const WindowState& state) {
  if (!pipeline.uvConstantBuffer) return;
  const std::array<float, 4> uv{state.uvRect.u0.load(), state.uvRect.v0.load(), state.uvRect.u1.load(),
                                state.uvRect.v1.load()};
  if (pipeline.uvRectInBuffer == uv) return;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (ReportIfFailed(pipeline.context->Map(pipeline.uvConstantBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped),
                     FailureKind::UvConstants, "Map")) {
    return;  // the buffer keeps the last frame's rectangle
  }
  std::memcpy(mapped.pData, uv.data(), sizeof uv);
  pipeline.context->Unmap(pipeline.uvConstantBuffer.Get(), 0);
  pipeline.uvRectInBuffer = uv;
}

// Draws vertex to pixel only: the frame has unbound any hull, domain or geometry stage the engine
// left bound (PipelineStateBackup::UnbindUnusedStages), which would reshape the triangle or, with a
// hull shader and a triangle list, make the draw invalid. It binds no depth-stencil view, so no depth
// or stencil test runs, whatever depth-stencil state the engine left bound.
void Blit(const BlitPipeline& pipeline, ID3D11RenderTargetView* target, ID3D11ShaderResourceView* textureView,
          int32_t width, int32_t height) {
  ID3D11DeviceContext* context = pipeline.context.Get();
  context->OMSetRenderTargets(1, &target, nullptr);
  BindFrameStages(context, {static_cast<float>(width), static_cast<float>(height), pipeline.sampler.Get(),
                            pipeline.rasterizerState.Get()});
  BindDrawProgram(context, {pipeline.vertexShader.Get(), pipeline.uvConstantBuffer.Get(), pipeline.pixelShader.Get(),
                            textureView, pipeline.blendState.Get()});
  context->Draw(3, 0);
}

// A present that finds the device removed or reset: nothing composes on it from now on, the chain
// goes, and the reason is reported once. The other windows let theirs go at their next frame; the
// engine's next initialize event binds a device again, or, for a device taken from the game's
// texture, the first texture of another device.
void LoseDevice(BlitPipeline& pipeline, WindowState& state, PresentSlot& slot) {
  pipeline.deviceLost = true;
  ReportFailure(FailureKind::DeviceRemoved, "Present (device removed)", pipeline.device->GetDeviceRemovedReason());
  ReleaseLostChain(pipeline, state, slot);
}

// Binds the device the game's texture lives on, when no device came through the engine's interfaces
// or the one taken from a texture was lost. A texture still on the lost device binds nothing: a
// removed device stays removed. Returns whether a device is bound for the frame.
bool BindTextureDevice(const GraphicsAccess& pipeline, FrameSource& source) {
  ComPtr<ID3D11Device> textureDevice;
  source.texture->GetDevice(textureDevice.ReleaseAndGetAddressOf());
  // The lost device stays alive in the bound context, so an equal pointer is that device.
  if (!textureDevice || textureDevice.Get() == pipeline->device) return false;
  InitGraphics(pipeline, textureDevice.Get());
  if (pipeline->device == nullptr) return false;
  pipeline->deviceFromTexture = true;
  // It answered as a Direct3D 11 texture does: the textures handed over from now on are such.
  RecordTextureDevice();
  FollowBinding(*pipeline, source);
  return true;
}

// Everything between the state capture and the restore. Returns with nothing presented when the
// window has no chain to draw into or the texture cannot be drawn; says whether the overlay was drawn.
// For the player the frame goes into the chain; for the viewers alone (the chain cannot be shown) into
// the window's own target.
FrameOutcome DrawAndPresent(BlitPipeline& pipeline, WindowState& state, PresentSlot& slot, FrameSource& source,
                            const FrameTicket& ticket, bool& overlayDrawn) {
  LookAfterRemoteView(pipeline, state, slot);
  const bool forPlayer = ticket.onlooker == Onlooker::Player;
  if (forPlayer) {
    if (!EnsureSwapChain(pipeline, state, slot)) return FrameOutcome::NotComposed;
    // A chain made in this frame has a latency object the event's look could not see.
    if (!PassChainLatency(state)) return FrameOutcome::NotComposed;
  }
  ID3D11RenderTargetView* drawn = forPlayer ? slot.target->backBufferView.Get() : UnshownTarget(pipeline, state, slot);
  if (drawn == nullptr) return FrameOutcome::NotComposed;
  ID3D11ShaderResourceView* textureView = ViewForFrame(pipeline, source);
  if (textureView == nullptr) return FrameOutcome::NotComposed;
  const int32_t width = forPlayer ? state.clientWidth.load() : state.pictureWidth.load();
  const int32_t height = forPlayer ? state.clientHeight.load() : state.pictureHeight.load();
  WriteUvRect(pipeline, state);
  Blit(pipeline, drawn, textureView, width, height);
  if (OverlayReady()) {
    RunOverlayFrame(state, width, height);
    overlayDrawn = true;
  }
  CaptureForViewers(pipeline, state, slot, drawn, width, height, ticket.at);
  if (!forPlayer) return FrameOutcome::DrawnUnshown;
  PresentTarget& target = *slot.target;
  const HRESULT presented = PresentWithoutWaiting(target);
  if (presented == DXGI_ERROR_WAS_STILL_DRAWING) return FrameOutcome::StillDrawing;
  if (presented == DXGI_ERROR_DEVICE_REMOVED || presented == DXGI_ERROR_DEVICE_RESET) {
    LoseDevice(pipeline, state, slot);
    return FrameOutcome::NotComposed;
  }
  // Any other failure presented nothing: the signal stays for the next event, which tries again.
  if (ReportIfFailed(presented, FailureKind::Present, "Present")) return FrameOutcome::PresentFailed;
  return FrameOutcome::Presented;
}

// The frame under the graphics and present locks.
FrameOutcome ComposeLocked(WindowState* state, const FrameTicket& ticket, bool& overlayDrawn) {
  // Held for the whole frame: a device event on another thread waits until the frame is out.
  GraphicsAccess pipeline = Graphics().Lock();
  if (!FramesMayDraw()) return FrameOutcome::NotComposed;
  // Held for the whole frame too: the window thread cannot release the pair (or the texture's view)
  // while it is in use.
  Guarded<PresentSlot>::Access present = state->present.Lock();
  if (pipeline->deviceLost && !pipeline->deviceFromTexture) {
    ReleaseLostChain(*pipeline, *state, *present);
    return FrameOutcome::NotComposed;
  }
  // The texture and its view stay in the window's source after the frame, until the game hands
  // another texture over (or none: then this lets go of them) or the window goes.
  FrameSource& source = TakeTexture(*pipeline, *state, *present);
  const bool needsDevice = pipeline->device == nullptr || pipeline->deviceLost;
  if (!source.texture || (needsDevice && !BindTextureDevice(pipeline, source))) {
    if (pipeline->deviceLost) ReleaseLostChain(*pipeline, *state, *present);
    return FrameOutcome::NotComposed;
  }
  if (!pipeline->context) return FrameOutcome::NotComposed;
  ID3D11DeviceContext* context = pipeline->context.Get();

  // Captured before the swap-chain step, which unbinds the render targets when it replaces a
  // chain: the engine gets its own targets back on that frame too. It encloses the overlay as well,
  // whose renderer sets the hull and domain stages to none (empty already for the frame) and keeps
  // the rest of what it changes itself.
  PipelineStateBackup backup;
  backup.Capture(context);
  backup.UnbindUnusedStages(context);
  const FrameOutcome outcome = DrawAndPresent(*pipeline, *state, *present, source, ticket, overlayDrawn);
  backup.Restore(context);
  return outcome;
}  // the backup gives up its references; the texture's view stays in the window's source

// A frame the frame rule let through (its ticket says for whom).
FrameOutcome ComposeTicketed(WindowState& state, const FrameTicket& ticket) {
  bool overlayDrawn = false;
  const FrameOutcome outcome = ComposeLocked(&state, ticket, overlayDrawn);
  // Presses find no toolbar and no footprint of an overlay this frame did not draw.
  if (!overlayDrawn) ForgetOverlayFrame(state);
  return outcome;
}

}  // namespace

FrameOutcome ComposeFrame(WindowState* state) {
  // No ticket: the frame rule has not been asked, so the window's own condition is asked here.
  if (state == nullptr || !CanTakeFrame(*state)) return FrameOutcome::NotComposed;
  return ComposeTicketed(*state, FrameTicket{FrameClockNs(), FrameSlot{}, Onlooker::Player});
}

void LookAfterRemoteViewBetweenFrames(WindowState& state) {
  GraphicsAccess pipeline = Graphics().Lock();
  if (!FramesMayDraw() || pipeline->deviceLost || !pipeline->context) return;
  Guarded<PresentSlot>::Access present = state.present.Lock();
  LookAfterRemoteView(*pipeline, state, *present);
}

void RenderEvent(int eventId) {
  // The found record stays alive for the frame even when the game destroys the window meanwhile.
  WindowStatePtr state = Registry().Find(eventId);
  if (!state) return;
  // Decided before any lock a frame holds: an event that is not due costs a look-up and a clock read
  // (and, while viewers' pictures are on their way, their read-back's turn).
  const std::optional<FrameTicket> ticket = TakeDueFrame(*state);
  if (!ticket) {
    if (state->remoteCaptureHeld.load()) LookAfterRemoteViewBetweenFrames(*state);
    return;
  }
  FrameDone(*state, *ticket, ComposeTicketed(*state, *ticket));
}

}  // namespace orvik
