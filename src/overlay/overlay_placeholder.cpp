// Placeholder overlay until the UI lands: never ready, draws nothing.
#include "overlay.h"

namespace orvik {

bool OverlayReady() { return false; }
void InitOverlay(ID3D11Device*, ID3D11DeviceContext*) {}
void ShutdownOverlay() {}
void RunOverlayFrame(WindowState&, int, int) {}

}  // namespace orvik
