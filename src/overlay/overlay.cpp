// The overlay's lifetime on the engine's device (one font atlas, one renderer) and its frame: the
// window's own UI context, fed that window's size and pointer changes, drawn by the shared renderer; or,
// when nothing on the overlay changed, the window's layer as last drawn.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "imgui.h"
#include "imgui_internal.h"
#include "overlay/compass.h"
#include "overlay/overlay.h"
#include "overlay/overlay_backend.h"
#include "overlay/overlay_fonts.h"
#include "overlay/overlay_frame_reasons.h"
#include "overlay/overlay_metrics.h"
#include "overlay/text_characters.h"
#include "overlay/toolbar.h"
#include "overlay/ui_contexts.h"
#include "plugin/pointer_feed.h"
#include "plugin/unscaled_dpi.h"
#include "plugin/window_grip.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

// Written by whichever thread binds or drops the device, read by the render thread before each frame.
std::atomic<bool> overlayReady{false};

// Beyond these the font and the controls would no longer fit any window; the system gives neither.
constexpr float kLeastScale = 0.5f;
constexpr float kGreatestScale = 4.0f;

// The window's display scale; 1 for a window that is not DPI aware, whose DPI stays 96.
float ScaleOf(int32_t dpi) {
  const float scale = static_cast<float>(dpi) / static_cast<float>(kUnscaledDpi);
  return std::clamp(scale, kLeastScale, kGreatestScale);
}

// Hands the pointer's changes since the last frame to the UI library's input queue, which spreads
// them over frames as a frame can take them: a press and its release that both came between two
// frames are seen in two.
void FeedPointer(WindowState& state, ImGuiIO& io) {
  std::array<PointerChange, PointerRing::kCapacity + 1 + PointerRing::kButtons> changes;
  std::size_t count = 0;
  state.pointerFeed.Lock()->ring.Drain([&](const PointerChange& change) { changes[count++] = change; });
  for (std::size_t i = 0; i < count; ++i) {
    const PointerChange& change = changes[i];
    switch (change.kind) {
      case PointerChange::Kind::Move:
        io.AddMousePosEvent(change.x, change.y);
        break;
      case PointerChange::Kind::Button:
        io.AddMouseButtonEvent(change.button, change.down);
        break;
      case PointerChange::Kind::Wheel:
        io.AddMouseWheelEvent(0.0f, change.notches);
        break;
    }
  }
}

// Where the next press lands, as the UI library will find it: the boxes of the windows it hit-tests
// (shown this frame, taking mouse input, with its hover padding), and every press while a popup is
// open. Also whether it still holds changes for later frames.
void PublishFootprint(WindowState& state) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  OverlayFootprint footprint;
  footprint.popupOpen = g.OpenPopupStack.Size > 0;
  const ImVec2 regular = g.Style.TouchExtraPadding;
  const ImVec2 resizable = g.IO.ConfigWindowsResizeFromEdges ? g.WindowsHoverPadding : regular;
  for (const ImGuiWindow* window : g.Windows) {
    if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs) != 0) continue;
    const bool fixedSize = (window->Flags & (ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) != 0;
    const ImVec2 pad = fixedSize ? regular : resizable;
    const ImRect& box = window->OuterRectClipped;
    footprint.Add({box.Min.x - pad.x, box.Min.y - pad.y, box.Max.x + pad.x, box.Max.y + pad.y});
  }
  auto feed = state.pointerFeed.Lock();
  feed->footprint = footprint;
  feed->overlayHoldsChanges = g.InputEventsQueue.Size > 0;
}

// True when the status line's text differs from the one last drawn; looked at only when the game has
// set the line since, which it may do every frame with the same text.
bool StatusTextChanged(WindowState& state, KeptOverlay& kept) {
  const uint32_t revision = state.statusRevision.load();
  if (revision == kept.statusRevision) return false;
  kept.statusRevision = revision;
  auto text = state.statusText.Lock();
  if (*text == kept.status) return false;
  kept.status = *text;
  return true;
}

void Shutdown(SharedOverlay& overlay) {
  DestroyWindowContexts(overlay);
  {
    CurrentUiContext renderer(overlay.rendererContext.get());
    overlay_backend::ShutdownRenderer();
  }
  overlay.rendererContext.reset();
  overlay.fontBuilder.reset();
  overlay.fonts.reset();  // after every context that used it
  overlayReady.store(false);
}

}  // namespace

bool OverlayReady() { return overlayReady.load(); }

void InitOverlay(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  Guarded<SharedOverlay>::Access overlay = Overlay().Lock();
  // A second binding without a shutdown in between replaces everything instead of leaving it behind.
  if (overlay->Ready()) Shutdown(*overlay);

  IMGUI_CHECKVERSION();
  overlay->fonts = std::make_unique<ImFontAtlas>();
  overlay->fontBuilder = std::make_unique<OverlayFonts>(*overlay->fonts, overlay_backend::SystemFontFiles());
  ++overlay->number;
  overlay->rendererContext = NewUiContext(*overlay->fonts);
  {
    CurrentUiContext renderer(overlay->rendererContext.get());
    overlay_backend::InitRenderer(device, immediateContext);
  }
  overlayReady.store(true);
}

void ShutdownOverlay() {
  Guarded<SharedOverlay>::Access overlay = Overlay().Lock();
  if (overlay->Ready()) Shutdown(*overlay);
}

void ForgetOverlayFrame(WindowState& state) {
  state.toolbarGrip.store(PackClientBox(ClientBox{}));
  auto feed = state.pointerFeed.Lock();
  feed->footprint.Clear();
  feed->overlayHoldsChanges = false;
}

void RunOverlayFrame(WindowState& state, int width, int height) {
  Guarded<SharedOverlay>::Access overlay = Overlay().Lock();
  if (!overlay->Ready()) return;
  // Read once for the frame: a DPI change meanwhile would draw at one scale and record another.
  OverlayInputs inputs = ReadOverlayInputs(state, width, height, overlay->fontBuilds);
  const OverlayMetrics metrics{ScaleOf(inputs.dpi)};
  ImGuiContext& windowContext = WindowContext(*overlay, state, metrics.scale);
  KeptOverlay& kept = KeptOverlayOf(state);
  ImGuiContext* rendererContext = overlay->rendererContext.get();
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);

  // New characters and scales are merged before the frame: the atlas may not change while a frame
  // is open.
  overlay->fontBuilder->WantScale(metrics.scale);
  WantCharactersOf(state, *overlay->fontBuilder, overlay->number);
  if (overlay->fontBuilder->RebuildIfWanted()) {
    CurrentUiContext renderer(rendererContext);
    overlay_backend::ReloadFontTexture();
    ++overlay->fontBuilds;  // every window's kept drawing was made with the old atlas
    inputs.fontBuilds = overlay->fontBuilds;
  }

  OverlayFrameReasons reasons = InputReasons(kept.inputs, inputs);
  reasons.inputPending = OverlayInputPending(state);
  reasons.textsChanged = reasons.textsChanged || StatusTextChanged(state, kept);
  reasons.stillMoving = kept.stillMoving;
  reasons.nothingKept = !kept.layerCurrent;
  if (!reasons.Any()) {
    overlay_backend::BlendLayer(*kept.layer);
    return;
  }

  // The renderer first: its first frame makes the device objects and uploads the glyphs, so that the
  // atlas knows its texture before any window draws with it.
  {
    CurrentUiContext renderer(rendererContext);
    overlay_backend::NewRendererFrame();
  }

  ImDrawData* drawData = nullptr;
  bool wantsMouse = false;
  {
    CurrentUiContext window(&windowContext);
    // Only the pointer reaches the UI; the frame time stays the library's default of 1/60 s.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(w, h);
    // Changes that arrive during this frame count for the next one.
    FeedPointer(state, io);
    io.FontDefault = overlay->fontBuilder->FontAt(metrics.scale);

    ImGui::NewFrame();
    DrawCompass(state, w, h, metrics);
    DrawToolbar(state, w, h, metrics);
    ImGui::Render();
    drawData = ImGui::GetDrawData();
    wantsMouse = io.WantCaptureMouse;
    PublishFootprint(state);
  }

  // A frame that drew what the one before it drew, with nothing left in motion, is the overlay at
  // rest: it goes into the layer, which the frames after it show until something changes. Frames in
  // motion draw straight into the window, as they would be drawn again at once.
  const uint64_t fingerprint = DrawnFingerprint(*drawData);
  kept.stillMoving = UiStillMoving(windowContext) || fingerprint != kept.fingerprint;
  kept.fingerprint = fingerprint;
  kept.inputs = inputs;
  {
    CurrentUiContext renderer(rendererContext);
    if (kept.stillMoving) {
      overlay_backend::RenderDrawData(drawData);
      kept.layerCurrent = false;
    } else {
      kept.layerCurrent = overlay_backend::RenderIntoLayer(kept.layer, drawData);
    }
  }

  state.overlayWantsMouse.store(wantsMouse);
}

}  // namespace orvik
