// The engine's pipeline state survives a render event: the stand-in binds a known full state on its
// render thread, issues the event and reads every piece back, on ordinary frames, on frames that
// make or replace a swap chain or rebuild the shared objects, and on frames that are skipped.
#include <d3dcompiler.h>

#include <cstring>

#include "compositor_fixture.h"

namespace {

using namespace fixture;

ComPtr<ID3DBlob> Compile(const char* text, const char* target) {
  ComPtr<ID3DBlob> code, errors;
  D3DCompile(text, std::strlen(text), nullptr, nullptr, nullptr, "main", target, 0, 0, code.Put(), errors.Put());
  if (errors) std::printf("  %s\n", static_cast<const char*>(errors->GetBufferPointer()));
  return code;
}

ComPtr<ID3D11Texture2D> Texture(ID3D11Device* device, DXGI_FORMAT format, UINT bind) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = desc.Height = 64;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = bind;
  ComPtr<ID3D11Texture2D> texture;
  device->CreateTexture2D(&desc, nullptr, texture.Put());
  return texture;
}

// A state unlike anything the blit sets, in every piece the blit touches and in a few neighbouring
// slots it must leave alone.
struct KnownState {
  static constexpr UINT kTargets = 3;
  ComPtr<ID3D11RenderTargetView> targets[kTargets];
  ComPtr<ID3D11DepthStencilView> depthView;
  D3D11_VIEWPORT viewports[2] = {{3, 4, 50, 40, 0.25f, 0.75f}, {10, 12, 20, 22, 0.0f, 0.5f}};
  ComPtr<ID3D11VertexShader> vertexShader;
  ComPtr<ID3D11PixelShader> pixelShader;
  ComPtr<ID3D11Buffer> constants[2];
  ComPtr<ID3D11InputLayout> inputLayout;
  D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP;
  ComPtr<ID3D11ShaderResourceView> resources[2];
  ComPtr<ID3D11SamplerState> samplers[2];
  ComPtr<ID3D11BlendState> blend;
  float blendFactor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  UINT sampleMask = 0x0F0F0F0Fu;
  ComPtr<ID3D11RasterizerState> rasterizer;
  ComPtr<ID3D11DepthStencilState> depthStencil;
  UINT stencilRef = 7;
  D3D11_RECT scissor = {1, 2, 30, 40};

  bool Build(ID3D11Device* device) {
    for (auto& target : targets) {
      ComPtr<ID3D11Texture2D> texture = Texture(device, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
      if (texture) device->CreateRenderTargetView(texture.Get(), nullptr, target.Put());
    }
    ComPtr<ID3D11Texture2D> depth = Texture(device, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL);
    if (depth) device->CreateDepthStencilView(depth.Get(), nullptr, depthView.Put());

    ComPtr<ID3DBlob> vs = Compile("float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }", "vs_5_0");
    ComPtr<ID3DBlob> ps = Compile("float4 main() : SV_Target { return float4(1, 0, 1, 1); }", "ps_5_0");
    if (!vs || !ps) return false;
    device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, vertexShader.Put());
    device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, pixelShader.Put());
    const D3D11_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(), inputLayout.Put());

    for (auto& buffer : constants) {
      D3D11_BUFFER_DESC desc{32, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
      device->CreateBuffer(&desc, nullptr, buffer.Put());
    }
    for (auto& resource : resources) {
      ComPtr<ID3D11Texture2D> texture = Texture(device, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
      if (texture) device->CreateShaderResourceView(texture.Get(), nullptr, resource.Put());
    }
    for (int k = 0; k < 2; ++k) {
      D3D11_SAMPLER_DESC desc{};
      desc.Filter = k == 0 ? D3D11_FILTER_MIN_MAG_MIP_POINT : D3D11_FILTER_ANISOTROPIC;
      desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
      desc.MaxAnisotropy = 4;
      desc.MaxLOD = D3D11_FLOAT32_MAX;
      device->CreateSamplerState(&desc, samplers[k].Put());
    }
    D3D11_BLEND_DESC blendDesc{};
    blendDesc.RenderTarget[0].BlendEnable = TRUE;
    blendDesc.RenderTarget[0].SrcBlend = D3D11_BLEND_SRC_ALPHA;
    blendDesc.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    blendDesc.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    blendDesc.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    blendDesc.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
    blendDesc.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    blendDesc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
    device->CreateBlendState(&blendDesc, blend.Put());
    D3D11_RASTERIZER_DESC rasterDesc{};
    rasterDesc.FillMode = D3D11_FILL_WIREFRAME;
    rasterDesc.CullMode = D3D11_CULL_FRONT;
    rasterDesc.ScissorEnable = TRUE;
    rasterDesc.DepthClipEnable = TRUE;
    device->CreateRasterizerState(&rasterDesc, rasterizer.Put());
    D3D11_DEPTH_STENCIL_DESC depthDesc{};
    depthDesc.DepthEnable = TRUE;
    depthDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depthDesc.DepthFunc = D3D11_COMPARISON_LESS;
    depthDesc.StencilEnable = TRUE;
    depthDesc.StencilReadMask = depthDesc.StencilWriteMask = 0xFF;
    depthDesc.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_COMPARISON_ALWAYS};
    depthDesc.BackFace = depthDesc.FrontFace;
    device->CreateDepthStencilState(&depthDesc, depthStencil.Put());
    return targets[kTargets - 1] && depthView && vertexShader && pixelShader && inputLayout && constants[1] &&
           resources[1] && samplers[1] && blend && rasterizer && depthStencil;
  }

  void Bind(ID3D11DeviceContext* context) const {
    ID3D11RenderTargetView* views[kTargets] = {targets[0].Get(), targets[1].Get(), targets[2].Get()};
    context->OMSetRenderTargets(kTargets, views, depthView.Get());
    context->RSSetViewports(2, viewports);
    context->RSSetScissorRects(1, &scissor);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    ID3D11Buffer* buffers[2] = {constants[0].Get(), constants[1].Get()};
    context->VSSetConstantBuffers(0, 2, buffers);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->IASetInputLayout(inputLayout.Get());
    context->IASetPrimitiveTopology(topology);
    ID3D11ShaderResourceView* views2[2] = {resources[0].Get(), resources[1].Get()};
    context->PSSetShaderResources(0, 2, views2);
    ID3D11SamplerState* samplers2[2] = {samplers[0].Get(), samplers[1].Get()};
    context->PSSetSamplers(0, 2, samplers2);
    context->OMSetBlendState(blend.Get(), blendFactor, sampleMask);
    context->RSSetState(rasterizer.Get());
    context->OMSetDepthStencilState(depthStencil.Get(), stencilRef);
  }

  // Reads the whole state back; prints and counts every piece that differs.
  int Differences(ID3D11DeviceContext* context) const {
    int differences = 0;
    auto differ = [&](bool same, const char* what) {
      if (!same) {
        std::printf("    changed: %s\n", what);
        ++differences;
      }
    };
    ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    ID3D11DepthStencilView* dsv = nullptr;
    context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, &dsv);
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
      differ(views[i] == (i < kTargets ? targets[i].Get() : nullptr), "a render target");
      if (views[i]) views[i]->Release();
    }
    differ(dsv == depthView.Get(), "depth-stencil view");
    if (dsv) dsv->Release();

    D3D11_VIEWPORT gotViewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
    UINT viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    context->RSGetViewports(&viewportCount, gotViewports);
    differ(viewportCount == 2 && std::memcmp(gotViewports, viewports, sizeof viewports) == 0, "viewports");
    D3D11_RECT gotScissor[2] = {};
    UINT scissorCount = 2;
    context->RSGetScissorRects(&scissorCount, gotScissor);
    differ(scissorCount == 1 && std::memcmp(&gotScissor[0], &scissor, sizeof scissor) == 0, "scissor rectangle");

    ComPtr<ID3D11VertexShader> vs;
    context->VSGetShader(vs.Put(), nullptr, nullptr);
    differ(vs.Get() == vertexShader.Get(), "vertex shader");
    ID3D11Buffer* buffers[2] = {};
    context->VSGetConstantBuffers(0, 2, buffers);
    differ(buffers[0] == constants[0].Get(), "vertex-shader constant buffer 0");
    differ(buffers[1] == constants[1].Get(), "vertex-shader constant buffer 1");
    for (ID3D11Buffer* b : buffers) if (b) b->Release();
    ComPtr<ID3D11PixelShader> ps;
    context->PSGetShader(ps.Put(), nullptr, nullptr);
    differ(ps.Get() == pixelShader.Get(), "pixel shader");
    ComPtr<ID3D11InputLayout> layout;
    context->IAGetInputLayout(layout.Put());
    differ(layout.Get() == inputLayout.Get(), "input layout");
    D3D11_PRIMITIVE_TOPOLOGY gotTopology{};
    context->IAGetPrimitiveTopology(&gotTopology);
    differ(gotTopology == topology, "topology");
    ID3D11ShaderResourceView* gotResources[2] = {};
    context->PSGetShaderResources(0, 2, gotResources);
    differ(gotResources[0] == resources[0].Get(), "pixel-shader resource 0");
    differ(gotResources[1] == resources[1].Get(), "pixel-shader resource 1");
    for (ID3D11ShaderResourceView* r : gotResources) if (r) r->Release();
    ID3D11SamplerState* gotSamplers[2] = {};
    context->PSGetSamplers(0, 2, gotSamplers);
    differ(gotSamplers[0] == samplers[0].Get(), "pixel-shader sampler 0");
    differ(gotSamplers[1] == samplers[1].Get(), "pixel-shader sampler 1");
    for (ID3D11SamplerState* s : gotSamplers) if (s) s->Release();

    ComPtr<ID3D11BlendState> gotBlend;
    float gotFactor[4] = {};
    UINT gotMask = 0;
    context->OMGetBlendState(gotBlend.Put(), gotFactor, &gotMask);
    differ(gotBlend.Get() == blend.Get(), "blend state");
    differ(std::memcmp(gotFactor, blendFactor, sizeof gotFactor) == 0, "blend factor");
    differ(gotMask == sampleMask, "sample mask");
    ComPtr<ID3D11RasterizerState> gotRasterizer;
    context->RSGetState(gotRasterizer.Put());
    differ(gotRasterizer.Get() == rasterizer.Get(), "rasterizer state");
    ComPtr<ID3D11DepthStencilState> gotDepthStencil;
    UINT gotRef = 0;
    context->OMGetDepthStencilState(gotDepthStencil.Put(), &gotRef);
    differ(gotDepthStencil.Get() == depthStencil.Get(), "depth-stencil state");
    differ(gotRef == stencilRef, "stencil reference");
    return differences;
  }
};

TEST_CASE("the engine's pipeline state is the same after a render event, whatever the frame did") {
  const PluginWindow window = OpenWindow(Host(), L"compositor state");
  CHECK(window.Valid());
  KnownState known;
  CHECK(known.Build(Host().Device()));
  const auto& api = Host().Api();
  ComPtr<ID3D11Texture2D> unviewable = Host().CreateTexture(DXGI_FORMAT_R24G8_TYPELESS, 4, 4, nullptr, 0);
  const SIZE start = ClientSize(Host(), window);

  const struct {
    const char* name;
    uint32_t colour;  // the frame's texture colour, 0 for no texture
    std::function<void()> prepare;
    bool presents;
  } cases[] = {
      {"first frame: makes the swap chain", 0x2050A0, [] {}, true},
      {"ordinary frame: reuses the chain", 0xA05020, [] {}, true},
      {"resized window: replaces the chain", 0x20A050,
       [&] { CHECK(ResizeClient(Host(), window, start.cx - 37, start.cy - 23)); }, true},
      {"after a device shutdown event: rebuilds the shared objects and the chain", 0x50A020,
       [] { Host().SendDeviceEvent(kUnityGfxDeviceEventShutdown); }, true},
      {"after a device initialize event", 0xA02050, [] { Host().SendDeviceEvent(kUnityGfxDeviceEventInitialize); },
       true},
      {"texture without a view: skipped after the swap-chain step", 0, [&] {
         api.setFrameTexture(window.id, unviewable.Get(), 0, 0, 1, 1);
       }, false},
      {"resized, texture without a view: replaces the chain, draws nothing", 0, [&] {
         CHECK(ResizeClient(Host(), window, start.cx, start.cy));
         api.setFrameTexture(window.id, unviewable.Get(), 0, 0, 1, 1);
       }, false},
      {"no texture: skipped at once", 0, [&] { api.setFrameTexture(window.id, nullptr, 0, 0, 1, 1); }, false},
  };
  for (const auto& c : cases) {
    std::printf("  case: %s\n", c.name);
    ComPtr<ID3D11Texture2D> texture;
    if (c.colour != 0) {
      texture = SolidTexture(Host(), c.colour);
      api.setFrameTexture(window.id, texture.Get(), 0, 0, 1, 1);
    }
    c.prepare();
    int differences = -1;
    Host().RenderEvent(
        window.id, [&](ID3D11DeviceContext* context) { known.Bind(context); },
        [&](ID3D11DeviceContext* context) { differences = known.Differences(context); });
    CHECK_EQ(differences, 0);
    // The frame really ran: its colour reached the window.
    if (c.presents) CHECK(ShowsSolid(window, c.colour));
  }
  api.destroyWindow(window.id);
}

}  // namespace

CHECK_MAIN()
