// The graphics objects all windows share, bound to the engine's device, and the two operations that
// build and release them. One process-wide lock guards them; a frame holds it from start to end.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <optional>

#include "plugin/guarded.h"

namespace orvik {

using Microsoft::WRL::ComPtr;

struct BlitPipeline {
  ID3D11Device* device = nullptr;  // the engine's, borrowed: never released here
  ComPtr<ID3D11DeviceContext> context;
  ComPtr<ID3D11VertexShader> vertexShader;
  ComPtr<ID3D11PixelShader> pixelShader;
  ComPtr<ID3D11Buffer> uvConstantBuffer;
  // What `uvConstantBuffer` holds since its last write (u0, v0, u1, v1); cleared with the buffer.
  // A frame whose window shows the same rectangle skips the write: mapping it is a round trip to
  // the driver's command thread on some drivers.
  std::optional<std::array<float, 4>> uvRectInBuffer;
  ComPtr<ID3D11SamplerState> sampler;
  ComPtr<ID3D11BlendState> blendState;
  ComPtr<ID3D11RasterizerState> rasterizerState;
  // Counts device bindings; swap chains remember the one they were made in.
  uint64_t generation = 0;
  // `device` was taken from the game's texture, not handed over by the engine: the engine sends no
  // initialize event for it, so after a loss the next texture on another device binds that one.
  bool deviceFromTexture = false;
  // A present found the device removed or reset: no frame composes on it. The engine's device stays
  // lost until its next initialize event binds a device again; one taken from a texture, until a
  // texture of another device comes.
  bool deviceLost = false;
};

using GraphicsAccess = Guarded<BlitPipeline>::Access;

// The process-wide pipeline. Its lock is the outermost; the order of every lock is in
// docs/ARCHITECTURE.md ("Locks").
Guarded<BlitPipeline>& Graphics();

// Binds `device` and builds the shared objects and the overlay. Nothing happens for a null device or
// for the device that is bound already; a different bound device is shut down first. The pipeline is
// passed locked: a caller that holds nothing else writes `InitGraphics(Graphics().Lock(), device)`.
void InitGraphics(const GraphicsAccess& pipeline, ID3D11Device* device);
// Tears the overlay down and releases every shared object; the device is only forgotten.
void ShutdownGraphics(const GraphicsAccess& pipeline);

}  // namespace orvik
