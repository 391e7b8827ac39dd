// Making and ending the overlay's UI contexts: each window's on its first frame, with the overlay's
// style, ended with the window's record or when the overlay shuts down, whichever comes first.
#include "overlay/ui_contexts.h"

#include <algorithm>
#include <cmath>

#include "imgui_internal.h"

namespace orvik {
namespace {

// The library scales every size but the borders; those grow by whole pixels only, so that a line
// never blurs across two.
float ScaledBorder(float border, float scale) {
  return border > 0.0f ? std::max(1.0f, std::floor(border * scale)) : 0.0f;
}

void ApplyStyle(ImGuiStyle& style, float scale) {
  style = ImGuiStyle();
  ImGui::StyleColorsDark(&style);
  style.WindowRounding = 0.0f;
  style.WindowBorderSize = 0.0f;
  style.FrameRounding = 3.0f;
  style.ScrollbarRounding = 3.0f;
  style.GrabRounding = 3.0f;
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0.12f, 0.12f, 0.12f, 1.0f);
  if (scale == 1.0f) return;
  style.ScaleAllSizes(scale);
  for (float* border : {&style.ChildBorderSize, &style.PopupBorderSize, &style.FrameBorderSize, &style.TabBorderSize}) {
    *border = ScaledBorder(*border, scale);
  }
}

}  // namespace

Guarded<SharedOverlay>& Overlay() {
  static Guarded<SharedOverlay>* overlay = new Guarded<SharedOverlay>();
  return *overlay;
}

CurrentUiContext::CurrentUiContext(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
  ImGui::SetCurrentContext(context);
}
CurrentUiContext::~CurrentUiContext() { ImGui::SetCurrentContext(previous_); }

UiContext NewUiContext(ImFontAtlas& fonts) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  UiContext context(ImGui::CreateContext(&fonts));
  ImGui::SetCurrentContext(previous);  // the library keeps a new context current when none was

  CurrentUiContext current(context.get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ApplyStyle(ImGui::GetStyle(), 1.0f);
  return context;
}

WindowUiContext::~WindowUiContext() {
  Guarded<SharedOverlay>::Access overlay = Overlay().Lock();
  if (!context_) return;  // the overlay has shut down since this window's last frame
  std::vector<WindowUiContext*>& windows = overlay->windows;
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  kept = KeptOverlay{};
  context_.reset();
}

ImGuiContext& WindowContext(SharedOverlay& overlay, WindowState& state, float scale) {
  // The overlay makes the record's only WindowUi.
  if (!state.overlayUi) state.overlayUi = std::make_unique<WindowUiContext>();
  auto& ui = static_cast<WindowUiContext&>(*state.overlayUi);
  if (!ui.context_) {
    ui.context_ = NewUiContext(*overlay.fonts);
    ui.scale_ = 1.0f;
    ui.kept = KeptOverlay{};
    // The renderer draws this window's lists, so what it can draw, the window's context may submit.
    ui.context_->IO.BackendFlags |= overlay.rendererContext->IO.BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset;
    ui.feed_ = &state.pointerFeed;
    overlay.windows.push_back(&ui);
  }
  if (ui.scale_ != scale) {
    ApplyStyle(ui.context_->Style, scale);
    ui.scale_ = scale;
  }
  return *ui.context_;
}

void DestroyWindowContexts(SharedOverlay& overlay) {
  for (WindowUiContext* ui : overlay.windows) {
    ui->kept = KeptOverlay{};
    ui->context_.reset();
    auto feed = ui->feed_->Lock();
    feed->footprint.Clear();
    feed->overlayHoldsChanges = false;
  }
  overlay.windows.clear();
}

KeptOverlay& KeptOverlayOf(WindowState& state) { return static_cast<WindowUiContext&>(*state.overlayUi).kept; }

}  // namespace orvik
