// A stopwatch around the overlay's UI renderer in Orvik_bench.dll, for the overlay's profile: the
// overlay calls these, and they call the renderer under a name of its own.
#include <d3d11.h>
#include <windows.h>

#include <cstring>

#include "bench_clock.h"
#include "bench_probe.h"
#include "imgui.h"
#include "overlay/d3d11/ui_renderer.h"
#include "overlay/overlay_backend.h"

// The renderer itself, compiled for this library under these names (see CMakeLists.txt).
namespace orvik::overlay_backend {
void BenchInner_InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext);
void BenchInner_ShutdownRenderer();
void BenchInner_NewRendererFrame();
void BenchInner_RenderDrawData(ImDrawData* drawData);
}  // namespace orvik::overlay_backend

namespace {

using bench::Now;

// Touched only on the render thread, inside frames; read there too, by the profile's export.
struct Profile {
  OrvikBenchOverlayProfile totals{};
  double uiStart = 0;
  ID3D11DeviceContext* context = nullptr;
};
Profile profile;

}  // namespace

namespace orvik::overlay_backend {

void InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  profile.context = immediateContext;
  BenchInner_InitRenderer(device, immediateContext);
}

void NewRendererFrame() {
  BenchInner_NewRendererFrame();
  profile.uiStart = Now();
}

void RenderDrawData(ImDrawData* drawData) {
  const double start = Now();
  profile.totals.uiSeconds += start - profile.uiStart;
  BenchInner_RenderDrawData(drawData);
  const double drawn = Now();
  profile.totals.rendererSeconds += drawn - start;
  profile.totals.frames += 1;
  if (drawData != nullptr) {
    profile.totals.vertices += static_cast<uint64_t>(drawData->TotalVtxCount);
    for (int i = 0; i < drawData->CmdListsCount; ++i) {
      const ImDrawList* list = drawData->CmdLists[i];
      profile.totals.drawCommands += static_cast<uint64_t>(list->CmdBuffer.Size);
      if (list->_OwnerName != nullptr && std::strstr(list->_OwnerName, "##compass_overlay") != nullptr) {
        profile.totals.compassVertices += static_cast<uint64_t>(list->VtxBuffer.Size);
      }
    }
  }
  if (!profile.totals.measureParts || drawData == nullptr || profile.context == nullptr) return;
  // The renderer's fixed part: the same call with the frame's size and nothing to draw.
  ImDrawData empty;
  empty.Valid = true;
  empty.DisplayPos = drawData->DisplayPos;
  empty.DisplaySize = drawData->DisplaySize;
  empty.FramebufferScale = drawData->FramebufferScale;
  const double emptyStart = Now();
  BenchInner_RenderDrawData(&empty);
  const double stateStart = Now();
  // The renderer's state keeping alone, as it keeps the frame's state around its draws.
  UiStateBackup backup;
  backup.Capture(profile.context);
  backup.Restore(profile.context);
  const double stateEnd = Now();
  profile.totals.rendererEmptySeconds += stateStart - emptyStart;
  profile.totals.rendererStateSeconds += stateEnd - stateStart;
}

void ShutdownRenderer() {
  BenchInner_ShutdownRenderer();
  profile.context = nullptr;
}

}  // namespace orvik::overlay_backend

ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchOverlayProfile(bool measureParts, OrvikBenchOverlayProfile* out) {
  if (out != nullptr) *out = profile.totals;
  profile.totals = OrvikBenchOverlayProfile{};
  profile.totals.measureParts = measureParts;
}
