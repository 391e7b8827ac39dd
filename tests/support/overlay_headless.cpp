// The headless overlay backend of native builds: the font atlas is built in memory and frames are
// laid out and tessellated, but nothing is drawn. The glyphs are "uploaded" as the real renderer does,
// and a window's layer is "drawn" and "blended", each counted.
#include <utility>

#include "imgui.h"
#include "overlay/overlay_backend.h"
#include "overlay_headless.h"

namespace orvik::overlay_backend {
namespace {

// Set and read on the thread that runs the overlay (the test's own).
struct Headless {
  FontFiles fonts;
  int textureReloads = 0;
  int fontUploads = 0;
  char fontTexture = 0;  // stands for the renderer's font texture, as the texture's view does on Windows
  int layerDraws = 0;
  int layerBlends = 0;
};

Headless& State() {
  static Headless state;
  return state;
}

// As the real renderer: the atlas's pixels in the form it draws them from, and its texture named in
// the atlas, which every window's draw commands then carry.
void UploadFonts() {
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  fonts.GetTexDataAsRGBA32(&pixels, &width, &height);
  fonts.SetTexID(&State().fontTexture);
  ++State().fontUploads;
}

}  // namespace

void SetFontPaths(const char* uiFontPath, const char* symbolFontPath) {
  State().fonts.ui = uiFontPath ? uiFontPath : "";
  State().fonts.symbol = symbolFontPath ? symbolFontPath : "";
}
void SetOtherFontPaths(std::vector<std::string> paths) { State().fonts.others = std::move(paths); }
int FontTextureReloads() { return State().textureReloads; }
int FontUploads() { return State().fontUploads; }
int LayerDraws() { return State().layerDraws; }
int LayerBlends() { return State().layerBlends; }

FontFiles SystemFontFiles() { return State().fonts; }

void InitRenderer(ID3D11Device*, ID3D11DeviceContext*) { State().textureReloads = 0; }
// The glyphs go up on the renderer's first frame.
void NewRendererFrame() {
  if (ImGui::GetIO().Fonts->TexID == nullptr) UploadFonts();
}
void RenderDrawData(ImDrawData*) {}

// Only the size it was drawn at, as the real layer's texture has one.
class Layer {
 public:
  ImVec2 size;
};
void LayerDeleter::operator()(Layer* layer) const noexcept { delete layer; }

// An empty display has no layer to draw into, as a texture of no size cannot be made.
bool RenderIntoLayer(LayerPtr& layer, ImDrawData* drawData) {
  if (drawData == nullptr || drawData->DisplaySize.x < 1.0f || drawData->DisplaySize.y < 1.0f) {
    layer.reset();
    return false;
  }
  if (!layer) layer.reset(new Layer());
  layer->size = drawData->DisplaySize;
  ++State().layerDraws;
  ++State().layerBlends;
  return true;
}
void BlendLayer(const Layer&) { ++State().layerBlends; }
void ReloadFontTexture() {
  ++State().textureReloads;
  UploadFonts();
}
void ShutdownRenderer() { ImGui::GetIO().Fonts->SetTexID(nullptr); }

}  // namespace orvik::overlay_backend
