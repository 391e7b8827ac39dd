// The UI's draw lists on the engine's device: the overlay's own renderer, its shaders, states and font
// texture, with buffers the lists are copied into (UpdateSubresource, never a map) on every drawn frame.
#include "overlay/d3d11/ui_renderer.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <array>
#include <climits>
#include <cstddef>
#include <iterator>
#include <utility>

#include "imgui.h"
#include "overlay/d3d11/overlay_layer.h"
#include "overlay/d3d11/ui_shaders.h"
#include "overlay/overlay_backend.h"
#include "render/draw_binding.h"
#include "render/failed_call.h"
#include "render/shader_compiler.h"

namespace orvik::overlay_backend {

using Microsoft::WRL::ComPtr;

namespace {

constexpr FailureKind kKind = FailureKind::OverlayRenderer;
// Room beyond a frame's lists when a buffer grows, so that a few more glyphs do not make it again.
constexpr UINT kSpareVertices = 5000;
constexpr UINT kSpareIndices = 10000;

// Made on the renderer's first frame and after a failure on every frame until it is whole; used only
// inside the backend's calls, which run on the render thread under the overlay's lock.
struct UiPipeline {
  ID3D11Device* device = nullptr;          // the engine's, borrowed
  ID3D11DeviceContext* context = nullptr;  // its immediate context, borrowed
  ComPtr<ID3D11VertexShader> vertexShader;
  ComPtr<ID3D11InputLayout> inputLayout;
  ComPtr<ID3D11PixelShader> pixelShader;
  ComPtr<ID3D11Buffer> display;            // b0: from the display's pixels to clip space
  std::array<float, 4> displayInBuffer{};  // what `display` holds; all zero before the first write
  ComPtr<ID3D11SamplerState> sampler;      // bilinear, as the atlas's baked lines need
  ComPtr<ID3D11BlendState> blend;
  ComPtr<ID3D11RasterizerState> rasterizer;  // clips to each command's rectangle
  ComPtr<ID3D11ShaderResourceView> font;     // the atlas's texture, which the atlas names
  ComPtr<ID3D11Buffer> vertices;
  ComPtr<ID3D11Buffer> indices;
  UINT vertexCapacity = 0;
  UINT indexCapacity = 0;
  bool ProgramReady() const {
    return vertexShader && inputLayout && pixelShader && display && sampler && blend && rasterizer;
  }
};
// Never destroyed, as the blit's pipeline: a game that quits without a shutdown event would release
// into graphics modules its process exit has already stopped.
UiPipeline& ui = *new UiPipeline();

bool MakeProgram() {
  ComPtr<ID3DBlob> vertexCode, pixelCode;
  if (!CompileShader(kUiVertexShader, sizeof kUiVertexShader - 1, "UiRenderer", "vs_5_0", kKind, vertexCode) ||
      !CompileShader(kUiPixelShader, sizeof kUiPixelShader - 1, "UiRenderer", "ps_5_0", kKind, pixelCode)) {
    return false;
  }
  ID3D11Device* device = ui.device;
  const D3D11_INPUT_ELEMENT_DESC layout[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ImDrawVert, pos), D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ImDrawVert, uv), D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, offsetof(ImDrawVert, col), D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  D3D11_BUFFER_DESC display{};
  display.ByteWidth = sizeof ui.displayInBuffer;
  display.Usage = D3D11_USAGE_DEFAULT;
  display.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
  sampler.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
  // Colour over the target by coverage; alpha as "one, one minus source alpha", which leaves a clear
  // layer holding premultiplied colour (see RenderIntoLayer).
  D3D11_BLEND_DESC blend{};
  D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[0];
  target.BlendEnable = TRUE;
  target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
  target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  target.BlendOp = D3D11_BLEND_OP_ADD;
  target.SrcBlendAlpha = D3D11_BLEND_ONE;
  target.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
  target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
  target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  D3D11_RASTERIZER_DESC rasterizer{};
  rasterizer.FillMode = D3D11_FILL_SOLID;
  rasterizer.CullMode = D3D11_CULL_NONE;
  rasterizer.ScissorEnable = TRUE;
  rasterizer.DepthClipEnable = TRUE;
  ui.displayInBuffer = {};
  return !ReportIfFailed(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                                    nullptr, ui.vertexShader.ReleaseAndGetAddressOf()),
                         kKind, "CreateVertexShader") &&
         !ReportIfFailed(
             device->CreateInputLayout(layout, static_cast<UINT>(std::size(layout)), vertexCode->GetBufferPointer(),
                                       vertexCode->GetBufferSize(), ui.inputLayout.ReleaseAndGetAddressOf()),
             kKind, "CreateInputLayout") &&
         !ReportIfFailed(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                                                   ui.pixelShader.ReleaseAndGetAddressOf()),
                         kKind, "CreatePixelShader") &&
         !ReportIfFailed(device->CreateBuffer(&display, nullptr, ui.display.ReleaseAndGetAddressOf()), kKind,
                         "CreateBuffer") &&
         !ReportIfFailed(device->CreateSamplerState(&sampler, ui.sampler.ReleaseAndGetAddressOf()), kKind,
                         "CreateSamplerState") &&
         !ReportIfFailed(device->CreateBlendState(&blend, ui.blend.ReleaseAndGetAddressOf()), kKind,
                         "CreateBlendState") &&
         !ReportIfFailed(device->CreateRasterizerState(&rasterizer, ui.rasterizer.ReleaseAndGetAddressOf()), kKind,
                         "CreateRasterizerState");
}

// A texture of the atlas's pixels: RGBA, one level, never written again; the atlas names it. Made
// before the one it replaces is let go, which a failure lets go of too: its glyphs are the old atlas's.
bool MakeFontTexture() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  const D3D11_SUBRESOURCE_DATA data{pixels, desc.Width * 4, 0};
  ComPtr<ID3D11Texture2D> texture;
  ComPtr<ID3D11ShaderResourceView> view;
  const bool made =
      pixels != nullptr &&
      !ReportIfFailed(ui.device->CreateTexture2D(&desc, &data, texture.ReleaseAndGetAddressOf()), kKind,
                      "CreateTexture2D") &&
      !ReportIfFailed(ui.device->CreateShaderResourceView(texture.Get(), nullptr, view.ReleaseAndGetAddressOf()), kKind,
                      "CreateShaderResourceView");
  atlas.SetTexID(static_cast<ImTextureID>(view.Get()));
  ui.font = std::move(view);
  return made;
}

// A buffer of at least `needed` elements, made anew (with room to spare) only when it is too small.
bool EnsureBuffer(ComPtr<ID3D11Buffer>& buffer, UINT& capacity, int needed, UINT spare, UINT elementSize, UINT bind) {
  const auto count = static_cast<UINT>(needed);
  if (buffer && capacity >= count) return true;
  buffer.Reset();
  capacity = 0;
  if (count > UINT_MAX / elementSize - spare) return false;
  D3D11_BUFFER_DESC desc{};
  desc.ByteWidth = (count + spare) * elementSize;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = bind;
  if (ReportIfFailed(ui.device->CreateBuffer(&desc, nullptr, buffer.ReleaseAndGetAddressOf()), kKind, "CreateBuffer")) {
    return false;
  }
  capacity = count + spare;
  return true;
}

void CopyInto(ID3D11Buffer* buffer, UINT offset, const void* data, UINT bytes) {
  if (bytes == 0) return;
  const D3D11_BOX box{offset, 0, 0, offset + bytes, 1, 1};
  ui.context->UpdateSubresource(buffer, 0, &box, data, 0, 0);
}

// The frame's lists into the buffers, one after the other, and the display into b0 when it moved.
// Copied, not mapped: a map that discards a buffer the device still reads waits for the device under
// Wine (over a millisecond a frame), where a copy is queued like a draw.
bool Upload(const ImDrawData& drawData) {
  if (!EnsureBuffer(ui.vertices, ui.vertexCapacity, drawData.TotalVtxCount, kSpareVertices, sizeof(ImDrawVert),
                    D3D11_BIND_VERTEX_BUFFER) ||
      !EnsureBuffer(ui.indices, ui.indexCapacity, drawData.TotalIdxCount, kSpareIndices, sizeof(ImDrawIdx),
                    D3D11_BIND_INDEX_BUFFER)) {
    return false;
  }
  UINT vertexBytes = 0;
  UINT indexBytes = 0;
  for (int i = 0; i < drawData.CmdListsCount; ++i) {
    const ImDrawList& list = *drawData.CmdLists[i];
    const auto listVertexBytes = static_cast<UINT>(list.VtxBuffer.Size * sizeof(ImDrawVert));
    const auto listIndexBytes = static_cast<UINT>(list.IdxBuffer.Size * sizeof(ImDrawIdx));
    CopyInto(ui.vertices.Get(), vertexBytes, list.VtxBuffer.Data, listVertexBytes);
    CopyInto(ui.indices.Get(), indexBytes, list.IdxBuffer.Data, listIndexBytes);
    vertexBytes += listVertexBytes;
    indexBytes += listIndexBytes;
  }
  const float width = drawData.DisplaySize.x;
  const float height = drawData.DisplaySize.y;
  const ImVec2 origin = drawData.DisplayPos;
  const std::array<float, 4> display{2.0f / width, -2.0f / height, -1.0f - 2.0f * origin.x / width,
                                     1.0f + 2.0f * origin.y / height};
  if (display != ui.displayInBuffer) {
    ui.context->UpdateSubresource(ui.display.Get(), 0, nullptr, display.data(), 0, 0);
    ui.displayInBuffer = display;
  }
  return true;
}

// Everything the lists' draws need but each command's texture and clip rectangle. The viewport and
// the triangle list are the frame's (FrameStages): the lists' display is the bound target's size.
void BindLists(ID3D11DeviceContext* context) {
  context->IASetInputLayout(ui.inputLayout.Get());
  ID3D11Buffer* vertices = ui.vertices.Get();
  const UINT stride = sizeof(ImDrawVert);
  const UINT offset = 0;
  context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
  context->IASetIndexBuffer(ui.indices.Get(), sizeof(ImDrawIdx) == 2 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT, 0);
  BindDrawProgram(context, {ui.vertexShader.Get(), ui.display.Get(), ui.pixelShader.Get(), nullptr, ui.blend.Get()});
  ID3D11SamplerState* sampler = ui.sampler.Get();
  context->PSSetSamplers(0, 1, &sampler);
  context->RSSetState(ui.rasterizer.Get());
}

void DrawLists(ID3D11DeviceContext* context, const ImDrawData& drawData) {
  const ImVec2 origin = drawData.DisplayPos;
  UINT listVertices = 0;
  UINT listIndices = 0;
  for (int i = 0; i < drawData.CmdListsCount; ++i) {
    const ImDrawList& list = *drawData.CmdLists[i];
    for (const ImDrawCmd& command : list.CmdBuffer) {
      if (command.UserCallback != nullptr) {
        if (command.UserCallback == ImDrawCallback_ResetRenderState) {
          BindLists(context);
        } else {
          command.UserCallback(&list, &command);
        }
        continue;
      }
      const ImVec2 lo(command.ClipRect.x - origin.x, command.ClipRect.y - origin.y);
      const ImVec2 hi(command.ClipRect.z - origin.x, command.ClipRect.w - origin.y);
      if (hi.x <= lo.x || hi.y <= lo.y) continue;
      const D3D11_RECT clip{static_cast<LONG>(lo.x), static_cast<LONG>(lo.y), static_cast<LONG>(hi.x),
                            static_cast<LONG>(hi.y)};
      context->RSSetScissorRects(1, &clip);
      ID3D11ShaderResourceView* texture = static_cast<ID3D11ShaderResourceView*>(command.GetTexID());
      context->PSSetShaderResources(0, 1, &texture);
      context->DrawIndexed(command.ElemCount, command.IdxOffset + listIndices,
                           static_cast<INT>(command.VtxOffset + listVertices));
    }
    listVertices += static_cast<UINT>(list.VtxBuffer.Size);
    listIndices += static_cast<UINT>(list.IdxBuffer.Size);
  }
}

}  // namespace

void UiStateBackup::Capture(ID3D11DeviceContext* context) {
  context->IAGetVertexBuffers(0, 1, vertexBuffer.ReleaseAndGetAddressOf(), &vertexStride, &vertexOffset);
  context->IAGetIndexBuffer(indexBuffer.ReleaseAndGetAddressOf(), &indexFormat, &indexOffset);
  scissorCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
  context->RSGetScissorRects(&scissorCount, scissors);
  context->RSGetState(rasterizer.ReleaseAndGetAddressOf());
  context->PSGetSamplers(0, 1, sampler.ReleaseAndGetAddressOf());
}

void UiStateBackup::Restore(ID3D11DeviceContext* context) const {
  ID3D11Buffer* vertices = vertexBuffer.Get();
  context->IASetVertexBuffers(0, 1, &vertices, &vertexStride, &vertexOffset);
  context->IASetIndexBuffer(indexBuffer.Get(), indexFormat, indexOffset);
  context->RSSetScissorRects(scissorCount, scissors);
  context->RSSetState(rasterizer.Get());
  ID3D11SamplerState* frameSampler = sampler.Get();
  context->PSSetSamplers(0, 1, &frameSampler);
  context->IASetInputLayout(nullptr);
}

// The renderer's device objects wait for its first frame: the atlas is built by then.
void InitRenderer(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  ui = UiPipeline{};
  ui.device = device;
  ui.context = immediateContext;
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "orvik_d3d11";
  // Commands name their first vertex, so that lists of more vertices than 16-bit indices reach draw.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  InitLayerPipeline(device, immediateContext);
}

void NewRendererFrame() {
  if (ui.device == nullptr) return;
  if (!ui.ProgramReady()) MakeProgram();
  if (!ui.font) MakeFontTexture();
}

// Draws nothing until the device objects are whole, as a list with no vertices does.
void RenderDrawData(ImDrawData* drawData) {
  if (drawData == nullptr || drawData->TotalVtxCount == 0 || drawData->DisplaySize.x <= 0.0f ||
      drawData->DisplaySize.y <= 0.0f || !ui.ProgramReady() || !ui.font || !Upload(*drawData)) {
    return;
  }
  ID3D11DeviceContext* context = ui.context;
  UiStateBackup backup;
  backup.Capture(context);
  BindLists(context);
  DrawLists(context, *drawData);
  backup.Restore(context);
}

// The new atlas's texture alone; the one it replaces goes once the draws already queued with it are
// done. A texture that cannot be made is tried again on the next frame.
void ReloadFontTexture() {
  if (ui.device != nullptr) MakeFontTexture();
}

void ShutdownRenderer() {
  ShutdownLayerPipeline();
  ui = UiPipeline{};
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->SetTexID(ImTextureID{});
  io.BackendRendererName = nullptr;
  io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
}

}  // namespace orvik::overlay_backend
