// The overlay's Windows backend: the system's font files and the UI library's Direct3D 11 renderer on
// the engine's device, with the windows' layers (overlay_layer.cpp) beside it.
#include <d3d11.h>
#include <windows.h>
#include <wrl/client.h>

#include <string>
#include <utility>

#include "imgui.h"
#include "imgui_impl_dx11.h"
#include "overlay/d3d11/overlay_layer.h"
#include "overlay/overlay_backend.h"
#include "plugin/diagnostics.h"
#include "plugin/text_utf8.h"
#include "render/pipeline_state_backup.h"

namespace orvik::overlay_backend {

using Microsoft::WRL::ComPtr;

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

// What the backend keeps beside the UI library's renderer. Touched only inside the backend's calls,
// which run on the render thread under the overlay's lock.
struct RendererFonts {
  ID3D11Device* device = nullptr;          // the engine's, borrowed from InitRenderer to ShutdownRenderer
  ID3D11DeviceContext* context = nullptr;  // its immediate context, borrowed as long
  // The font texture made after a new build. The renderer's own, made with its device objects on its
  // first frame, stays the renderer's; the atlas names whichever is current.
  ComPtr<ID3D11ShaderResourceView> reloaded;
};
RendererFonts& Fonts() {
  static RendererFonts fonts;
  return fonts;
}

// A texture of the atlas's pixels, as the renderer makes its own: RGBA, one level, never written again.
ComPtr<ID3D11ShaderResourceView> MakeFontTexture(ID3D11Device* device, ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  if (device == nullptr || pixels == nullptr) return nullptr;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA data{};
  data.pSysMem = pixels;
  data.SysMemPitch = desc.Width * 4;
  ComPtr<ID3D11Texture2D> texture;
  HRESULT hr = device->CreateTexture2D(&desc, &data, texture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    ReportFailure(FailureKind::OverlayRenderer, "CreateTexture2D", hr);
    return nullptr;
  }
  ComPtr<ID3D11ShaderResourceView> view;
  hr = device->CreateShaderResourceView(texture.Get(), nullptr, view.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    ReportFailure(FailureKind::OverlayRenderer, "CreateShaderResourceView", hr);
    return nullptr;
  }
  return view;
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
  Fonts().device = device;
  Fonts().context = immediateContext;
  if (!ImGui_ImplDX11_Init(device, immediateContext)) {
    ReportFailure(FailureKind::OverlayRenderer, "ImGui_ImplDX11_Init", 0);
  }
  InitLayerPipeline(device, immediateContext);
}
// The renderer's first frame makes its device objects; every frame after a failure tries again, and
// the objects it then makes include a font texture of the current atlas, which replaces a reloaded one.
void NewRendererFrame() {
  ImGui_ImplDX11_NewFrame();
  ReportIfNoFontTexture("ImGui_ImplDX11_CreateDeviceObjects");
  RendererFonts& fonts = Fonts();
  if (fonts.reloaded && ImGui::GetIO().Fonts->TexID != static_cast<ImTextureID>(fonts.reloaded.Get())) {
    fonts.reloaded.Reset();
  }
}
// The renderer puts back everything it binds but the hull, domain and compute stages, which it sets
// to none. The frame around it has emptied the first two already; the engine's compute program is
// kept here, so that the frame's own state block need not read it on frames without the renderer.
void RenderDrawData(ImDrawData* drawData) {
  ID3D11DeviceContext* context = Fonts().context;
  ComputeStageBackup compute;
  if (context != nullptr) compute.Capture(context);
  ImGui_ImplDX11_RenderDrawData(drawData);
  if (context != nullptr) compute.Restore(context);
}
// The renderer has no call for its font texture alone, and making all its device objects again would
// compile its shaders again: the new texture is made here, and the atlas names it. The one it replaces
// goes once the draws already queued with it are done. Should the texture fail, the renderer's whole
// set is made again, which makes one as well.
void ReloadFontTexture() {
  RendererFonts& fonts = Fonts();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ComPtr<ID3D11ShaderResourceView> view = MakeFontTexture(fonts.device, atlas);
  if (view) {
    atlas.SetTexID(static_cast<ImTextureID>(view.Get()));
    fonts.reloaded = std::move(view);
    return;
  }
  fonts.reloaded.Reset();
  if (!ImGui_ImplDX11_CreateDeviceObjects()) {
    ReportFailure(FailureKind::OverlayRenderer, "ImGui_ImplDX11_CreateDeviceObjects", 0);
  } else {
    ReportIfNoFontTexture("ImGui_ImplDX11_CreateFontsTexture");
  }
}
void ShutdownRenderer() {
  ShutdownLayerPipeline();
  ImGui_ImplDX11_Shutdown();
  Fonts().reloaded.Reset();
  Fonts().device = nullptr;
  Fonts().context = nullptr;
}

}  // namespace orvik::overlay_backend
