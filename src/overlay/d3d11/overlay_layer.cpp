// A window's overlay kept in a texture of its own: drawn there when the overlay comes to rest, then
// blended over the map in a few quads that cover only the overlay's windows, until it changes.
#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imgui.h"
#include "overlay/d3d11/layer_shaders.h"
#include "overlay/d3d11/overlay_layer.h"
#include "overlay/overlay_backend.h"
#include "render/draw_binding.h"
#include "render/failed_call.h"
#include "render/shader_compiler.h"

namespace orvik::overlay_backend {

using Microsoft::WRL::ComPtr;

namespace {

// The quads of the overlay's windows, in clip space; more windows than this share the last quad.
constexpr UINT kMaxQuads = kLayerMaxQuads;
constexpr UINT kVerticesPerQuad = 6;

// Made with the renderer, used only inside the overlay's frames (which hold the overlay's lock).
struct LayerPipeline {
  ID3D11Device* device = nullptr;          // the engine's, borrowed
  ID3D11DeviceContext* context = nullptr;  // the engine's immediate context, borrowed
  ComPtr<ID3D11VertexShader> quads;
  ComPtr<ID3D11PixelShader> blend;
  ComPtr<ID3D11PixelShader> clear;
  // The layer holds premultiplied colour (see BlendState), so it goes over the map as "one, one
  // minus source alpha", in colour and alpha alike, as the renderer's own blending would have.
  ComPtr<ID3D11BlendState> over;
  bool Ready() const { return quads && blend && clear && over; }
};
// Never destroyed, as the blit's pipeline: a game that quits without a shutdown event would release
// into graphics modules its process exit has already stopped.
LayerPipeline& pipeline = *new LayerPipeline();

template <typename Shader, typename Create>
void MakeShader(const char* text, const char* target, ComPtr<Shader>& shader, Create create) {
  ComPtr<ID3DBlob> code;
  if (!CompileShader(text, std::strlen(text), "OverlayLayer", target, FailureKind::OverlayLayer, code)) return;
  ReportIfFailed((pipeline.device->*create)(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                            shader.ReleaseAndGetAddressOf()),
                 FailureKind::OverlayLayer, "CreateShader");
}

struct PixelRect {
  int left, top, right, bottom;
  bool Overlaps(const PixelRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  void Add(const PixelRect& o) {
    left = std::min(left, o.left), top = std::min(top, o.top);
    right = std::max(right, o.right), bottom = std::max(bottom, o.bottom);
  }
};

// Where each of the frame's lists drew, in whole pixels of the display: its vertices' bounds within
// its commands' clip rectangles. Rectangles that overlap are joined, since a pixel blended twice
// would be darkened twice; the layer is clear wherever nothing was drawn, so a larger one costs
// only its size.
UINT OverlayQuads(const ImDrawData& drawData, std::array<PixelRect, kMaxQuads>& quads) {
  const int width = static_cast<int>(drawData.DisplaySize.x);
  const int height = static_cast<int>(drawData.DisplaySize.y);
  const ImVec2 origin = drawData.DisplayPos;
  UINT count = 0;
  for (int i = 0; i < drawData.CmdListsCount; ++i) {
    const ImDrawList& list = *drawData.CmdLists[i];
    if (list.VtxBuffer.Size == 0 || list.CmdBuffer.Size == 0) continue;
    ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : list.VtxBuffer) {
      lo = ImVec2(std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y));
      hi = ImVec2(std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y));
    }
    ImVec4 clip(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawCmd& command : list.CmdBuffer) {
      clip = ImVec4(std::min(clip.x, command.ClipRect.x), std::min(clip.y, command.ClipRect.y),
                    std::max(clip.z, command.ClipRect.z), std::max(clip.w, command.ClipRect.w));
    }
    PixelRect r{static_cast<int>(std::floor(std::max(lo.x, clip.x) - origin.x)),
                static_cast<int>(std::floor(std::max(lo.y, clip.y) - origin.y)),
                static_cast<int>(std::ceil(std::min(hi.x, clip.z) - origin.x)),
                static_cast<int>(std::ceil(std::min(hi.y, clip.w) - origin.y))};
    r = PixelRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (count == kMaxQuads) {
      quads[kMaxQuads - 1].Add(r);
    } else {
      quads[count++] = r;
    }
  }
  for (bool joined = true; joined;) {
    joined = false;
    for (UINT a = 0; a < count && !joined; ++a) {
      for (UINT b = a + 1; b < count && !joined; ++b) {
        if (!quads[a].Overlaps(quads[b])) continue;
        quads[a].Add(quads[b]);
        quads[b] = quads[--count];
        joined = true;
      }
    }
  }
  return count;
}

}  // namespace

class Layer {
 public:
  ComPtr<ID3D11Texture2D> texture;
  ComPtr<ID3D11RenderTargetView> target;
  ComPtr<ID3D11ShaderResourceView> view;
  ComPtr<ID3D11Buffer> quadBuffer;  // kMaxQuads float4s: left, top, right, bottom in clip space
  UINT width = 0;
  UINT height = 0;
  UINT quads = 0;  // how many of them the layer's drawing covers
};

void LayerDeleter::operator()(Layer* layer) const noexcept { delete layer; }

namespace {

// A layer of the display's size: premultiplied 8-bit colour, as the window's own buffer is 8-bit.
// It is made with its contents, all clear, rather than none: under Wine's Direct3D on llvmpipe the
// layer made without contents cost every frame that blended it two more passes of the rasterizer
// (about a third of a bare frame at the smallest size), and made with them it blends as cheaply as
// any texture. Outside the overlay's quads it then stays clear for good.
bool MakeLayer(UINT width, UINT height, Layer& layer) {
  constexpr FailureKind kind = FailureKind::OverlayLayer;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  const std::vector<std::uint32_t> clear(static_cast<std::size_t>(width) * height, 0u);
  const D3D11_SUBRESOURCE_DATA contents{clear.data(), width * 4, 0};
  if (ReportIfFailed(pipeline.device->CreateTexture2D(&desc, &contents, layer.texture.ReleaseAndGetAddressOf()), kind,
                     "CreateTexture2D") ||
      ReportIfFailed(
          pipeline.device->CreateRenderTargetView(layer.texture.Get(), nullptr, layer.target.ReleaseAndGetAddressOf()),
          kind, "CreateRenderTargetView") ||
      ReportIfFailed(
          pipeline.device->CreateShaderResourceView(layer.texture.Get(), nullptr, layer.view.ReleaseAndGetAddressOf()),
          kind, "CreateShaderResourceView")) {
    return false;
  }
  D3D11_BUFFER_DESC quads{};
  quads.ByteWidth = static_cast<UINT>(sizeof(float) * 4 * kMaxQuads);
  quads.Usage = D3D11_USAGE_DYNAMIC;
  quads.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  quads.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  if (ReportIfFailed(pipeline.device->CreateBuffer(&quads, nullptr, layer.quadBuffer.ReleaseAndGetAddressOf()), kind,
                     "CreateBuffer")) {
    return false;
  }
  layer.width = width;
  layer.height = height;
  return true;
}

bool WriteQuads(Layer& layer, const std::array<PixelRect, kMaxQuads>& rects, UINT count) {
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (ReportIfFailed(pipeline.context->Map(layer.quadBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped),
                     FailureKind::OverlayLayer, "Map")) {
    return false;
  }
  auto* out = static_cast<float*>(mapped.pData);
  const float w = static_cast<float>(layer.width);
  const float h = static_cast<float>(layer.height);
  for (std::size_t q = 0; q < count; ++q) {
    out[4 * q + 0] = 2.0f * static_cast<float>(rects[q].left) / w - 1.0f;
    out[4 * q + 1] = 1.0f - 2.0f * static_cast<float>(rects[q].top) / h;
    out[4 * q + 2] = 2.0f * static_cast<float>(rects[q].right) / w - 1.0f;
    out[4 * q + 3] = 1.0f - 2.0f * static_cast<float>(rects[q].bottom) / h;
  }
  pipeline.context->Unmap(layer.quadBuffer.Get(), 0);
  layer.quads = count;
  return true;
}

// The layer's quads, drawn into the bound target with `shader` and `blend` (null: no blending). Only
// inside a composed frame, after its blit, whose frame stages it keeps (FrameStages: the layer has the
// window's size). The layer's texels are read whole (Load), never sampled.
void DrawQuads(const Layer& layer, ID3D11PixelShader* shader, ID3D11BlendState* blend,
               ID3D11ShaderResourceView* source) {
  BindDrawProgram(pipeline.context, {pipeline.quads.Get(), layer.quadBuffer.Get(), shader, source, blend});
  pipeline.context->Draw(layer.quads * kVerticesPerQuad, 0);
}

}  // namespace

void InitLayerPipeline(ID3D11Device* device, ID3D11DeviceContext* immediateContext) {
  pipeline = LayerPipeline{};
  pipeline.device = device;
  pipeline.context = immediateContext;
  if (device == nullptr || immediateContext == nullptr) return;
  MakeShader(kQuadVertexShader, "vs_5_0", pipeline.quads, &ID3D11Device::CreateVertexShader);
  MakeShader(kBlendPixelShader, "ps_5_0", pipeline.blend, &ID3D11Device::CreatePixelShader);
  MakeShader(kClearPixelShader, "ps_5_0", pipeline.clear, &ID3D11Device::CreatePixelShader);
  D3D11_BLEND_DESC blend{};
  blend.RenderTarget[0].BlendEnable = TRUE;
  blend.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
  blend.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
  blend.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
  blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
  blend.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
  blend.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
  blend.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  ReportIfFailed(device->CreateBlendState(&blend, pipeline.over.ReleaseAndGetAddressOf()), FailureKind::OverlayLayer,
                 "CreateBlendState");
}

void ShutdownLayerPipeline() { pipeline = LayerPipeline{}; }

// The renderer blends with "source alpha, one minus source alpha" in colour and "one, one minus
// source alpha" in alpha. Drawn into a clear layer, that leaves colour times coverage in the colour
// channels and the coverage in alpha: premultiplied colour, which goes over the map in one step with
// the result the renderer would have drawn there. Straight alpha would have to be divided back out,
// losing the faint edges of every glyph and line.
bool RenderIntoLayer(LayerPtr& layer, ImDrawData* drawData) {
  if (!pipeline.Ready() || drawData == nullptr || drawData->DisplaySize.x < 1.0f || drawData->DisplaySize.y < 1.0f) {
    layer.reset();
    RenderDrawData(drawData);
    return false;
  }
  const auto width = static_cast<UINT>(drawData->DisplaySize.x);
  const auto height = static_cast<UINT>(drawData->DisplaySize.y);
  if (!layer || layer->width != width || layer->height != height) {
    layer.reset(new Layer());
    if (!MakeLayer(width, height, *layer)) {
      layer.reset();
      RenderDrawData(drawData);
      return false;
    }
  }
  std::array<PixelRect, kMaxQuads> rects{};
  if (!WriteQuads(*layer, rects, OverlayQuads(*drawData, rects))) {
    layer.reset();
    RenderDrawData(drawData);
    return false;
  }

  ID3D11DeviceContext* context = pipeline.context;
  ComPtr<ID3D11RenderTargetView> window;
  context->OMGetRenderTargets(1, window.ReleaseAndGetAddressOf(), nullptr);
  ID3D11RenderTargetView* target = layer->target.Get();
  context->OMSetRenderTargets(1, &target, nullptr);
  // Only where this frame's windows are: no pixel outside them is ever blended.
  DrawQuads(*layer, pipeline.clear.Get(), nullptr, nullptr);
  RenderDrawData(drawData);
  target = window.Get();
  context->OMSetRenderTargets(1, &target, nullptr);
  BlendLayer(*layer);
  return true;
}

void BlendLayer(const Layer& layer) {
  if (layer.quads == 0) return;
  DrawQuads(layer, pipeline.blend.Get(), pipeline.over.Get(), layer.view.Get());
}

}  // namespace orvik::overlay_backend
