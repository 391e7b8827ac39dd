// The shared objects of the overlay's layers (their shaders and states), made and ended with the UI
// library's renderer on the engine's device.
#pragma once

struct ID3D11Device;
struct ID3D11DeviceContext;

namespace orvik::overlay_backend {

// Called by InitRenderer and ShutdownRenderer; every layer is ended before the shutdown.
void InitLayerPipeline(ID3D11Device* device, ID3D11DeviceContext* immediateContext);
void ShutdownLayerPipeline();

}  // namespace orvik::overlay_backend
