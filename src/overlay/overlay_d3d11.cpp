// The overlay's Windows backend: the system's font files and the UI library's Direct3D 11 renderer on
// the engine's device.
#include "imgui.h"
#include "imgui_impl_dx11.h"
#include "overlay_backend.h"

namespace orvik::overlay_backend {

const char* UiFontPath() { return "C:\\Windows\\Fonts\\segoeui.ttf"; }
const char* SymbolFontPath() { return "C:\\Windows\\Fonts\\seguisym.ttf"; }

// The renderer takes references of its own to the device and context and drops them at shutdown;
// its result is of no use here, a failed renderer simply draws nothing.
void InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  ImGui_ImplDX11_Init(device, immediateContext);
}
void NewRendererFrame() { ImGui_ImplDX11_NewFrame(); }
void RenderDrawData(ImDrawData* drawData) { ImGui_ImplDX11_RenderDrawData(drawData); }
void ShutdownRenderer() { ImGui_ImplDX11_Shutdown(); }

}  // namespace orvik::overlay_backend
