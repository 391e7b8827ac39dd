// A stopwatch around the UI library's Direct3D 11 renderer in Orvik_bench.dll, for the overlay's
// profile: the shipped backend calls these, and they call the renderer under a name of its own.
#include <d3d11.h>
#include <windows.h>

#include <cstring>

#include "bench_clock.h"
#include "bench_probe.h"
#include "imgui.h"
#include "imgui_impl_dx11.h"

// The renderer itself, compiled for this library under these names (see CMakeLists.txt).
bool BenchInner_ImplDX11_Init(ID3D11Device* device, ID3D11DeviceContext* context);
void BenchInner_ImplDX11_Shutdown();
void BenchInner_ImplDX11_NewFrame();
void BenchInner_ImplDX11_RenderDrawData(ImDrawData* drawData);

namespace {

using bench::Now;

// Touched only on the render thread, inside frames; read there too, by the profile's export.
struct Profile {
  OrvikBenchOverlayProfile totals{};
  double uiStart = 0;
  ID3D11DeviceContext* context = nullptr;
};
Profile profile;

// The same reads and writes the UI library's renderer makes to keep the caller's state, so that
// their share of its time can be told apart.
void BackUpAndRestoreAsTheRenderer(ID3D11DeviceContext* context) {
  UINT scissorCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
  UINT viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
  D3D11_RECT scissors[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
  D3D11_VIEWPORT viewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
  ID3D11RasterizerState* rasterizer = nullptr;
  ID3D11BlendState* blend = nullptr;
  float blendFactor[4];
  UINT sampleMask = 0;
  ID3D11DepthStencilState* depthStencil = nullptr;
  UINT stencilRef = 0;
  ID3D11ShaderResourceView* resource = nullptr;
  ID3D11SamplerState* sampler = nullptr;
  ID3D11PixelShader* pixelShader = nullptr;
  ID3D11VertexShader* vertexShader = nullptr;
  ID3D11GeometryShader* geometryShader = nullptr;
  ID3D11ClassInstance* psInstances[256];
  ID3D11ClassInstance* vsInstances[256];
  ID3D11ClassInstance* gsInstances[256];
  UINT psInstanceCount = 256, vsInstanceCount = 256, gsInstanceCount = 256;
  ID3D11Buffer* vsConstants = nullptr;
  D3D11_PRIMITIVE_TOPOLOGY topology{};
  ID3D11Buffer* indices = nullptr;
  DXGI_FORMAT indexFormat{};
  UINT indexOffset = 0;
  ID3D11Buffer* vertices = nullptr;
  UINT stride = 0, offset = 0;
  ID3D11InputLayout* layout = nullptr;
  context->RSGetScissorRects(&scissorCount, scissors);
  context->RSGetViewports(&viewportCount, viewports);
  context->RSGetState(&rasterizer);
  context->OMGetBlendState(&blend, blendFactor, &sampleMask);
  context->OMGetDepthStencilState(&depthStencil, &stencilRef);
  context->PSGetShaderResources(0, 1, &resource);
  context->PSGetSamplers(0, 1, &sampler);
  context->PSGetShader(&pixelShader, psInstances, &psInstanceCount);
  context->VSGetShader(&vertexShader, vsInstances, &vsInstanceCount);
  context->VSGetConstantBuffers(0, 1, &vsConstants);
  context->GSGetShader(&geometryShader, gsInstances, &gsInstanceCount);
  context->IAGetPrimitiveTopology(&topology);
  context->IAGetIndexBuffer(&indices, &indexFormat, &indexOffset);
  context->IAGetVertexBuffers(0, 1, &vertices, &stride, &offset);
  context->IAGetInputLayout(&layout);
  context->RSSetScissorRects(scissorCount, scissors);
  context->RSSetViewports(viewportCount, viewports);
  context->RSSetState(rasterizer);
  context->OMSetBlendState(blend, blendFactor, sampleMask);
  context->OMSetDepthStencilState(depthStencil, stencilRef);
  context->PSSetShaderResources(0, 1, &resource);
  context->PSSetSamplers(0, 1, &sampler);
  context->PSSetShader(pixelShader, psInstances, psInstanceCount);
  context->VSSetShader(vertexShader, vsInstances, vsInstanceCount);
  context->VSSetConstantBuffers(0, 1, &vsConstants);
  context->GSSetShader(geometryShader, gsInstances, gsInstanceCount);
  context->IASetPrimitiveTopology(topology);
  context->IASetIndexBuffer(indices, indexFormat, indexOffset);
  context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
  context->IASetInputLayout(layout);
  IUnknown* held[] = {rasterizer,   blend,          depthStencil, resource, sampler,  pixelShader,
                      vertexShader, geometryShader, vsConstants,  indices,  vertices, layout};
  for (IUnknown* object : held) {
    if (object != nullptr) object->Release();
  }
  for (UINT i = 0; i < psInstanceCount; ++i) psInstances[i]->Release();
  for (UINT i = 0; i < vsInstanceCount; ++i) vsInstances[i]->Release();
  for (UINT i = 0; i < gsInstanceCount; ++i) gsInstances[i]->Release();
}

}  // namespace

bool ImGui_ImplDX11_Init(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  profile.context = immediateContext;
  return BenchInner_ImplDX11_Init(device, immediateContext);
}

void ImGui_ImplDX11_NewFrame() {
  BenchInner_ImplDX11_NewFrame();
  profile.uiStart = Now();
}

void ImGui_ImplDX11_RenderDrawData(ImDrawData* drawData) {
  const double start = Now();
  profile.totals.uiSeconds += start - profile.uiStart;
  BenchInner_ImplDX11_RenderDrawData(drawData);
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
  BenchInner_ImplDX11_RenderDrawData(&empty);
  const double stateStart = Now();
  BackUpAndRestoreAsTheRenderer(profile.context);
  const double stateEnd = Now();
  profile.totals.rendererEmptySeconds += stateStart - emptyStart;
  profile.totals.rendererStateSeconds += stateEnd - stateStart;
}

void ImGui_ImplDX11_Shutdown() {
  BenchInner_ImplDX11_Shutdown();
  profile.context = nullptr;
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchOverlayProfile(bool measureParts, OrvikBenchOverlayProfile* out) {
  if (out != nullptr) *out = profile.totals;
  profile.totals = OrvikBenchOverlayProfile{};
  profile.totals.measureParts = measureParts;
}
