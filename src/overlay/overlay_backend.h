// What the overlay takes from its platform, bound at link time: the font files it reads, the
// renderer that draws a frame's lists and the layer that keeps a window's overlay as last drawn. The
// Direct3D 11 build and the headless native build each define it.
#pragma once

#include <memory>

#include "overlay/overlay_fonts.h"

struct ID3D11Device;
struct ID3D11DeviceContext;
struct ImDrawData;

namespace orvik::overlay_backend {

// The system's font files, read when the overlay is built and whenever its font is built again.
FontFiles SystemFontFiles();

// The renderer lives from InitRenderer to ShutdownRenderer; every call below is made with the renderer's own
// UI context current, which holds the backend for every window's context.
void InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext);
void NewRendererFrame();
// Draws into whatever render target is bound at the moment of the call.
void RenderDrawData(ImDrawData* drawData);

// A window's overlay as last drawn, in a texture of its own the size of the window: a frame in which
// nothing on the overlay changed blends it over the map where the overlay is, instead of running the
// UI and drawing its lists again. Owned by the window's UI context, ended before the renderer.
class Layer;
struct LayerDeleter {
  void operator()(Layer* layer) const noexcept;
};
using LayerPtr = std::unique_ptr<Layer, LayerDeleter>;
// Draws the lists into the window's layer (made, or made again at the lists' display size), then
// blends the layer into the bound target. False when the layer could not be made: the lists were
// drawn straight into the bound target instead, and the layer holds nothing to show again.
bool RenderIntoLayer(LayerPtr& layer, ImDrawData* drawData);
// Blends what the layer holds into the bound target, only where the overlay's windows were drawn.
void BlendLayer(const Layer& layer);
// Uploads the font atlas's texture again after the atlas was built anew: that texture alone, the
// renderer's shaders and states stay as they are. Whoever calls it bumps SharedOverlay::fontBuilds,
// so that no window shows a layer drawn with the old texture.
void ReloadFontTexture();
void ShutdownRenderer();

}  // namespace orvik::overlay_backend
