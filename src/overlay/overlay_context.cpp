// The library's one UI context: created with its style, fonts and renderer on the engine's device,
// and run once per composed window frame with that window's size and mouse state.
#include <atomic>

#include "compass.h"
#include "imgui.h"
#include "overlay.h"
#include "overlay_backend.h"
#include "overlay_fonts.h"
#include "toolbar.h"
#include "window_state.h"

namespace orvik {
namespace {

// Written by whichever thread binds or drops the device, read by the render thread before each frame.
std::atomic<bool> overlayReady{false};

constexpr float kWheelDeltaPerNotch = 120.0f;

void ApplyStyle(ImGuiStyle& style) {
  style.WindowRounding = 0.0f;
  style.WindowBorderSize = 0.0f;
  style.FrameRounding = 3.0f;
  style.ScrollbarRounding = 3.0f;
  style.GrabRounding = 3.0f;
  style.Colors[ImGuiCol_WindowBg] = ImVec4(0.12f, 0.12f, 0.12f, 1.0f);
}

}  // namespace

bool OverlayReady() { return overlayReady.load(); }

void InitOverlay(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  // A second binding without a shutdown in between replaces the old context instead of leaving it
  // behind (the library would keep the old one current).
  if (overlayReady.load()) ShutdownOverlay();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  ApplyStyle(ImGui::GetStyle());
  LoadOverlayFonts(*io.Fonts, overlay_backend::UiFontPath(), overlay_backend::SymbolFontPath());
  overlay_backend::InitRenderer(device, immediateContext);
  overlayReady.store(true);
}

void ShutdownOverlay() {
  if (!overlayReady.load()) return;
  overlay_backend::ShutdownRenderer();
  ImGui::DestroyContext();
  overlayReady.store(false);
}

void RunOverlayFrame(WindowState& state, int width, int height) {
  if (!overlayReady.load()) return;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);

  // Only these inputs reach the UI; the frame time stays the library's default of 1/60 s.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(w, h);
  io.MousePos = ImVec2(state.mouseX.load(), state.mouseY.load());
  io.MouseDown[0] = state.leftButtonDown.load();
  io.MouseDown[1] = state.rightButtonDown.load();
  // Wheel steps that arrive during this frame count for the next one.
  io.MouseWheel = static_cast<float>(state.wheelAccumulator.exchange(0)) / kWheelDeltaPerNotch;

  overlay_backend::NewRendererFrame();
  ImGui::NewFrame();
  DrawCompass(state, w, h);
  DrawToolbar(state, w, h);
  ImGui::Render();
  overlay_backend::RenderDrawData(ImGui::GetDrawData());

  state.overlayWantsMouse.store(io.WantCaptureMouse);
}

}  // namespace orvik
