// An Orvik library of an earlier release for the inert checks: every export but ORVIK_IsWindowOpen and
// ORVIK_IsFrameDue, each doing nothing, and a count of the windows a component asked it for (none).
#include <cstdint>

// The current declarations: each function here keeps the signature the export list gives it.
#include "plugin/orvik_api.h"

#define EXPORT ORVIK_EXPORT

namespace {
int32_t createCalls = 0;
void RenderEvent(int) {}
}  // namespace

EXPORT int32_t ORVIK_CreateWindow(const char16_t*, int32_t, int32_t) { return ++createCalls; }
EXPORT void ORVIK_DestroyWindow(int32_t) {}
EXPORT void ORVIK_GetWindowSize(int32_t, int32_t* w, int32_t* h) { *w = *h = 0; }
EXPORT void ORVIK_GetPersistedState(int32_t, int32_t* f, int32_t* s, float* r, float* z) {
  *f = *s = 0;
  *r = 0.0f;
  *z = 500.0f;
}
EXPORT OrvikRenderEventFunc ORVIK_GetRenderEventFunc() { return &RenderEvent; }
EXPORT int32_t ORVIK_PollInputEvents(int32_t, orvik::InputEvent*, int32_t) { return 0; }
EXPORT void ORVIK_SetFrameTexture(int32_t, void*, float, float, float, float) {}
EXPORT void ORVIK_SetStatusText(int32_t, const char16_t*) {}
EXPORT void ORVIK_SetLocoList(int32_t, const char16_t*) {}
EXPORT void ORVIK_SetLocationList(int32_t, const char16_t*) {}
EXPORT void ORVIK_SetFollowPlayer(int32_t, bool) {}
EXPORT void ORVIK_SetMapSyncPlayer(int32_t, bool) {}
EXPORT void ORVIK_SetCartwellInstalled(int32_t, bool) {}
EXPORT void ORVIK_SetMapRotation(int32_t, float) {}
EXPORT void ORVIK_SetMapZoom(int32_t, float) {}

EXPORT int32_t OrvikTest_CreateCalls() { return createCalls; }
