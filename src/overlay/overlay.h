// The overlay's entry points as the compositor calls them: the font atlas and renderer that all
// windows share, built on the engine's device, and one UI frame per composed window frame.
#pragma once

struct ID3D11Device;
struct ID3D11DeviceContext;

namespace orvik {

struct WindowState;

// True while the fonts and the renderer exist.
bool OverlayReady();

// Builds the font atlas and the renderer on the device; sets the ready flag last.
void InitOverlay(ID3D11Device* device, ID3D11DeviceContext* immediateContext);
// Ends every window's UI context, then the renderer and the fonts; nothing when not ready.
void ShutdownOverlay();
// Runs one UI frame of the window's own UI context (made on its first frame) into the render target
// bound right now.
void RunOverlayFrame(WindowState& state, int width, int height);
// A frame of the window that draws no overlay: nothing of the last one it drew stays where presses
// look, neither its footprint nor the toolbar's grip.
void ForgetOverlayFrame(WindowState& state);

}  // namespace orvik
