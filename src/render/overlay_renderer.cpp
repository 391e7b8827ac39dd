// The overlay's Windows backend: the system's font files and the UI library's Direct3D 11 renderer on
// the engine's device, with the windows' layers (overlay_layer.cpp) beside it.
#include <windows.h>

#include <string>

#include "diagnostics.h"
#include "imgui.h"
#include "imgui_impl_dx11.h"
#include "overlay_backend.h"
#include "overlay_layer.h"
#include "text_utf8.h"

namespace orvik::overlay_backend {
namespace {

// The system's fonts folder, as the UTF-8 path the atlas opens files by. Windows need not live on
// drive C; the system folder (not a terminal-server user's own Windows folder) holds the fonts.
std::string FontsFolder() {
  wchar_t windows[MAX_PATH] = {};
  const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    // A path too long for the buffer is a failure that sets no error: its code reads 0.
    ReportFailure(FailureKind::FontsFolder, "GetSystemWindowsDirectoryW",
                  length == 0 ? static_cast<long>(GetLastError()) : 0);
    return "C:\\Windows\\Fonts\\";
  }
  char utf8[3 * MAX_PATH + 1] = {};
  Utf16ToUtf8(reinterpret_cast<const char16_t*>(windows), length, utf8, sizeof utf8 - 1);
  return std::string(utf8) + "\\Fonts\\";
}

// The renderer reports no codes: a renderer without its device objects has no font texture, and
// it tries to make them again on every frame, so the report is once for all of those.
void ReportIfNoFontTexture(const char* call) {
  if (ImGui::GetIO().Fonts->TexID == ImTextureID{}) ReportFailure(FailureKind::OverlayRenderer, call, 0);
}

}  // namespace

// Segoe UI has the alphabets of Europe; for what it lacks: the historic scripts (Glagolitic, Runic,
// Ogham, Coptic, Gothic), Sylfaen's Armenian and Georgian, then the symbol font.
FontFiles SystemFontFiles() {
  const std::string folder = FontsFolder();
  return FontFiles{folder + "segoeui.ttf",
                   folder + "seguisym.ttf",
                   {folder + "seguihis.ttf", folder + "sylfaen.ttf", folder + "seguisym.ttf"}};
}

// The renderer takes references of its own to the device and context and drops them at shutdown;
// its result changes nothing here, a failed renderer simply draws nothing; it is only reported.
void InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  if (!ImGui_ImplDX11_Init(device, immediateContext)) {
    ReportFailure(FailureKind::OverlayRenderer, "ImGui_ImplDX11_Init", 0);
  }
  InitLayerPipeline(device, immediateContext);
}
// The renderer's first frame makes its device objects; every frame after a failure tries again.
void NewRendererFrame() {
  ImGui_ImplDX11_NewFrame();
  ReportIfNoFontTexture("ImGui_ImplDX11_CreateDeviceObjects");
}
void RenderDrawData(ImDrawData* drawData) { ImGui_ImplDX11_RenderDrawData(drawData); }
// The renderer has no call for the font texture alone; its device objects are made again with it,
// which happens only when a text brings new characters.
void ReloadFontTexture() {
  if (!ImGui_ImplDX11_CreateDeviceObjects()) {
    ReportFailure(FailureKind::OverlayRenderer, "ImGui_ImplDX11_CreateDeviceObjects", 0);
  } else {
    ReportIfNoFontTexture("ImGui_ImplDX11_CreateFontsTexture");
  }
}
void ShutdownRenderer() {
  ShutdownLayerPipeline();
  ImGui_ImplDX11_Shutdown();
}

}  // namespace orvik::overlay_backend
