// The overlay-at-rest trial: the plugin's own layer shaders for the two-pass frame, and a combined
// pixel shader for the one-pass frame, over the host's blit.
#include "layer_trial.h"

#include <d3dcompiler.h>

#include <cstring>
#include <vector>

#include "overlay/d3d11/layer_shaders.h"

namespace bench {
namespace {

// The map through the blit's vertex shader, the layer's texel under the pixel over it, as the
// layer's blend state ("one, one minus source alpha") would put it.
constexpr char kCombinedPixelShader[] =
    "Texture2D map : register(t0);\n"
    "Texture2D layer : register(t1);\n"
    "SamplerState samp : register(s0);\n"
    "struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
    "float4 main(VSOut i) : SV_Target {\n"
    "    float4 over = layer.Load(int3(i.pos.xy, 0));\n"
    "    return over + map.Sample(samp, i.uv) * (1.f - over.a);\n"
    "}\n";

// A failed compile shows only as an empty code blob, since neither the HRESULT nor the error text
// leaves this function; Init tests for that before it uses a blob.
ComPtr<ID3DBlob> Compile(const char* text, const char* target) {
  ComPtr<ID3DBlob> code, errors;
  D3DCompile(text, std::strlen(text), nullptr, nullptr, nullptr, "main", target, 0, 0, code.ReleaseAndGetAddressOf(),
             errors.ReleaseAndGetAddressOf());
  return code;
}

// Left and top are inside the patch, right and bottom just past it, as the fill loops in Init read
// them.
struct Patch {
  int left, top, right, bottom;
};

// Where the overlay's windows lie at rest at 96 DPI: the toolbar's strip, 22 pixels along the whole
// bottom edge, and the 92-pixel compass 10 pixels above it and from the right edge.
void Patches(int width, int height, Patch (&patches)[2]) {
  // In an 800 x 600 window the strip runs from (0, 578) to (800, 600) and the compass from (698,
  // 476) to (790, 568).
  patches[0] = Patch{0, height - 22, width, height};
  patches[1] = Patch{width - 102, height - 124, width - 10, height - 32};
}

}  // namespace

// The window must be at least 102 pixels wide and 124 high, or the compass gets negative edges,
// which the fill loop would use as indices. Only a pointer to the blit is kept, so the blit has to
// outlive this object.
bool LayerTrial::Init(ID3D11Device* device, const BareBlit& blit, int width, int height) {
  blit_ = &blit;
  width_ = width;
  height_ = height;
  Patch patches[2];
  Patches(width, height, patches);
  // Zero is transparent black: under either way of drawing, such a texel leaves the map as it is.
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height, 0u);
  for (const Patch& p : patches) {
    for (int y = p.top; y < p.bottom; ++y) {
      // Lowest byte first this is red 48, green 40, blue 32, alpha 204, with the colour already
      // multiplied by the alpha of 0.8. Over white, red comes to 48 + 255 * 0.2 = 99.
      for (int x = p.left; x < p.right; ++x) texels[static_cast<size_t>(y) * width + x] = 0xCC202830u;
    }
  }
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  const D3D11_SUBRESOURCE_DATA data{texels.data(), static_cast<UINT>(width) * 4, 0};
  ComPtr<ID3D11Texture2D> texture;
  if (FAILED(device->CreateTexture2D(&desc, &data, texture.ReleaseAndGetAddressOf()))) return false;
  // The view holds its own reference to the texture, so the local pointer may go at the end of
  // Init.
  device->CreateShaderResourceView(texture.Get(), nullptr, layer_.ReleaseAndGetAddressOf());

  // Four floats a quad make 16 bytes, which keeps the size a multiple of 16 as Direct3D 11 demands
  // of a constant buffer.
  float clip[orvik::kLayerMaxQuads * 4] = {};
  for (int q = 0; q < 2; ++q) {
    // Pixels become clip coordinates, with y turned over because it grows upwards there. At 800 x
    // 600 the compass's left edge, 698, gives 0.745 and its top, 476, gives about -0.587.
    clip[4 * q + 0] = 2.0f * static_cast<float>(patches[q].left) / static_cast<float>(width) - 1.0f;
    clip[4 * q + 1] = 1.0f - 2.0f * static_cast<float>(patches[q].top) / static_cast<float>(height);
    clip[4 * q + 2] = 2.0f * static_cast<float>(patches[q].right) / static_cast<float>(width) - 1.0f;
    clip[4 * q + 3] = 1.0f - 2.0f * static_cast<float>(patches[q].bottom) / static_cast<float>(height);
  }
  D3D11_BUFFER_DESC buffer{sizeof clip, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  const D3D11_SUBRESOURCE_DATA quads{clip, 0, 0};
  device->CreateBuffer(&buffer, &quads, quads_.ReleaseAndGetAddressOf());

  ComPtr<ID3DBlob> vs = Compile(orvik::kQuadVertexShader, "vs_5_0");
  ComPtr<ID3DBlob> blend = Compile(orvik::kBlendPixelShader, "ps_5_0");
  ComPtr<ID3DBlob> combined = Compile(kCombinedPixelShader, "ps_5_0");
  if (!vs || !blend || !combined) return false;
  device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                             quadShader_.ReleaseAndGetAddressOf());
  device->CreatePixelShader(blend->GetBufferPointer(), blend->GetBufferSize(), nullptr,
                            blendShader_.ReleaseAndGetAddressOf());
  device->CreatePixelShader(combined->GetBufferPointer(), combined->GetBufferSize(), nullptr,
                            combinedShader_.ReleaseAndGetAddressOf());
  D3D11_BLEND_DESC over{};
  over.RenderTarget[0].BlendEnable = TRUE;
  // The source factor is one because the layer's colour is premultiplied; source alpha would
  // darken it a second time.
  over.RenderTarget[0].SrcBlend = over.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
  over.RenderTarget[0].DestBlend = over.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
  over.RenderTarget[0].BlendOp = over.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
  // The zeroed description masks out every channel, so without this line the quads would write
  // nothing.
  over.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  device->CreateBlendState(&over, over_.ReleaseAndGetAddressOf());
  // The creation calls above go unchecked one by one; a failed one leaves its pointer null and is
  // caught here.
  return layer_ && quads_ && quadShader_ && blendShader_ && combinedShader_ && over_;
}

// The blit comes first because the blend reads the map from the target. The quads also rely on the
// target, viewport and topology it leaves bound, as none is set here.
void LayerTrial::TwoPassFrame(ID3D11DeviceContext* context, BareTarget& target) const {
  blit_->Draw(context, target);
  context->VSSetShader(quadShader_.Get(), nullptr, 0);
  ID3D11Buffer* quads = quads_.Get();
  context->VSSetConstantBuffers(0, 1, &quads);
  context->PSSetShader(blendShader_.Get(), nullptr, 0);
  ID3D11ShaderResourceView* layer = layer_.Get();
  context->PSSetShaderResources(0, 1, &layer);
  context->OMSetBlendState(over_.Get(), nullptr, 0xFFFFFFFFu);
  context->Draw(2 * 6, 0);
  // A sync interval of 0 does not wait for the vertical blank, so the display's refresh does not
  // set the pace of the frames.
  target.swapChain->Present(0, 0);
  context->OMSetRenderTargets(0, nullptr, nullptr);
}

// Bind sets up the blit without drawing, then the pixel shader and views are replaced. The shader
// loads the layer by pixel position, so the target should have the size given to Init.
void LayerTrial::OnePassFrame(ID3D11DeviceContext* context, BareTarget& target) const {
  blit_->Bind(context, target);
  context->PSSetShader(combinedShader_.Get(), nullptr, 0);
  // The order follows the shader's registers: the map in t0, the layer in t1.
  ID3D11ShaderResourceView* views[2] = {blit_->TextureView(), layer_.Get()};
  context->PSSetShaderResources(0, 2, views);
  context->Draw(3, 0);
  target.swapChain->Present(0, 0);
  context->OMSetRenderTargets(0, nullptr, nullptr);
}

}  // namespace bench
