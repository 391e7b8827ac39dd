// What the overlay takes from its platform, bound at link time: the font files it reads and the
// renderer that draws a frame's lists. The Direct3D 11 build and the headless native build each define it.
#pragma once

#include "overlay_fonts.h"

struct ID3D11Device;
struct ID3D11DeviceContext;
struct ImDrawData;

namespace orvik::overlay_backend {

// The system's font files, read when the overlay is built and whenever its font is built again.
FontFiles SystemFontFiles();

// The renderer lives from InitRenderer to ShutdownRenderer; all five are called with the renderer's own
// UI context current, which holds the backend for every window's context.
void InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext);
void NewRendererFrame();
// Draws into whatever render target is bound at the moment of the call.
void RenderDrawData(ImDrawData* drawData);
// Uploads the font atlas's texture again after the atlas was built anew: that texture alone, the
// renderer's shaders and states stay as they are.
void ReloadFontTexture();
void ShutdownRenderer();

}  // namespace orvik::overlay_backend
