// What the overlay takes from its platform, bound at link time: the font files it reads and the
// renderer that draws a frame's lists. The Direct3D 11 build and the headless native build each define it.
#pragma once

struct ID3D11Device;
struct ID3D11DeviceContext;
struct ImDrawData;

namespace orvik::overlay_backend {

// Font with the punctuation the built-in font lacks; null or an unreadable file: none merged.
const char* UiFontPath();
// Font with the toolbar's two symbols; null or an unreadable file: the fallback glyph shows.
const char* SymbolFontPath();

// The renderer lives from InitRenderer to ShutdownRenderer, inside the lifetime of the UI context.
void InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext);
void NewRendererFrame();
// Draws into whatever render target is bound at the moment of the call.
void RenderDrawData(ImDrawData* drawData);
void ShutdownRenderer();

}  // namespace orvik::overlay_backend
