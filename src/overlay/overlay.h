// The overlay's entry points as the compositor calls them: one UI context for the whole plugin,
// built on the engine's device, and one UI frame per composed window frame.
#pragma once

#include <atomic>

struct ID3D11Device;
struct ID3D11DeviceContext;

namespace orvik {

struct WindowState;

// True while the UI context, its fonts and its renderer exist.
bool OverlayReady();

// Builds the UI context, style, fonts and renderer on the device; sets the ready flag last.
void InitOverlay(ID3D11Device* device, ID3D11DeviceContext* immediateContext);
// Tears the renderer and the context down; nothing when not ready.
void ShutdownOverlay();
// Runs one UI frame for the window into the render target bound right now.
void RunOverlayFrame(WindowState& state, int width, int height);

}  // namespace orvik
