// The overlay's UI contexts, all on one font atlas: one per window, so that a press, a drag or an open
// popup belongs to the window it happened in, and the renderer's, which holds the device objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imgui.h"
#include "overlay/overlay_backend.h"
#include "overlay/overlay_fonts.h"
#include "overlay/overlay_frame_reasons.h"
#include "plugin/guarded.h"
#include "plugin/window_state.h"

namespace orvik {

struct UiContextDeleter {
  void operator()(ImGuiContext* context) const noexcept { ImGui::DestroyContext(context); }
};
using UiContext = std::unique_ptr<ImGuiContext, UiContextDeleter>;

class WindowUiContext;

// What the overlays of all windows share, from InitOverlay to ShutdownOverlay. The UI library keeps
// its current context in one process-wide variable, so only the holder of this lock may use any of
// the contexts; an overlay frame holds it from start to end.
struct SharedOverlay {
  std::unique_ptr<ImFontAtlas> fonts;         // the renderer uploads its glyphs once for all windows
  std::unique_ptr<OverlayFonts> fontBuilder;  // builds `fonts`, again when texts bring new characters
  uint32_t number = 0;                        // counts InitOverlay over the process, from 1
  uint32_t fontBuilds = 0;                    // counts the uploads of `fonts`' texture after the first
  UiContext rendererContext;                  // holds the renderer backend and runs no frames
  std::vector<WindowUiContext*> windows;      // every window whose context exists now
  bool Ready() const { return rendererContext != nullptr; }
};

// Never destroyed: a window's record may end while the process exits and still takes the lock.
Guarded<SharedOverlay>& Overlay();

// Makes `context` the library's current one for a scope, then puts back the one that was.
class CurrentUiContext {
 public:
  explicit CurrentUiContext(ImGuiContext* context);
  ~CurrentUiContext();
  CurrentUiContext(const CurrentUiContext&) = delete;
  CurrentUiContext& operator=(const CurrentUiContext&) = delete;

 private:
  ImGuiContext* previous_;
};

// A new context on the shared atlas, with the overlay's configuration and its style at 96 DPI.
UiContext NewUiContext(ImFontAtlas& fonts);

// What a window's overlay keeps between frames so that a frame with nothing new can skip its UI:
// what the last UI frame took in and drew, and the layer that holds its drawing.
struct KeptOverlay {
  OverlayInputs inputs;
  StatusText status{};  // the status line as last drawn
  uint32_t statusRevision = 0;
  uint64_t fingerprint = 0;
  bool stillMoving = true;  // the last UI frame left the UI library in motion
  overlay_backend::LayerPtr layer;
  bool layerCurrent = false;  // `layer` holds the last UI frame's drawing
};

// A window's context, owned by its record. Going with the record, it takes the overlay's lock.
class WindowUiContext final : public WindowUi {
 public:
  ~WindowUiContext() override;
  ImGuiContext* Context() const { return context_.get(); }
  // Made afresh with the context; its layer goes before the renderer does.
  KeptOverlay kept;

 private:
  friend ImGuiContext& WindowContext(SharedOverlay& overlay, WindowState& state, float scale);
  friend void DestroyWindowContexts(SharedOverlay& overlay);
  UiContext context_;
  float scale_ = 1.0f;  // the scale its style was made for
  // The record's pointer feed, which holds this context: its footprint goes with the context.
  Guarded<PointerFeed>* feed_ = nullptr;
};

// The window's context with its style at `scale`; made on its first frame, and again on its first
// frame after a new InitOverlay.
ImGuiContext& WindowContext(SharedOverlay& overlay, WindowState& state, float scale);
// Ends every window's context as the overlay shuts down; the records keep their empty holders, and
// their footprints are cleared, so that no press waits for an overlay that is not drawn.
void DestroyWindowContexts(SharedOverlay& overlay);

// What the window's overlay kept from its last frames; only after WindowContext made the context.
KeptOverlay& KeptOverlayOf(WindowState& state);

}  // namespace orvik
