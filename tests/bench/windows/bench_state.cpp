// The engine's state kept around a frame, on its own: the plugin's state block captures an engine's
// full binding before the host's blit and restores it after, one frame every display interval, beside
// the host's bare blit and Present of the same window in turn with it.
#include <d3dcompiler.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bare_window.h"
#include "bench_common.h"
#include "render/pipeline_state_backup.h"

namespace bench {
namespace {

constexpr double kInterval = 1.0 / 60.0;
constexpr int kFrames = 300;
constexpr int kWarmUp = 20;
constexpr int kHotRounds = 2000;
constexpr int kWidth = 312;
constexpr int kHeight = 166;

ComPtr<ID3DBlob> Compile(const char* text, const char* target) {
  ComPtr<ID3DBlob> code, errors;
  D3DCompile(text, std::strlen(text), nullptr, nullptr, nullptr, "main", target, 0, 0, code.ReleaseAndGetAddressOf(),
             errors.ReleaseAndGetAddressOf());
  return code;
}

// What an engine leaves bound between its draws: two targets and depth, one viewport and scissor,
// vertex, pixel and compute programs, two of each slot the frame's draws use, an input layout and
// buffers, and its own fixed states.
struct EngineState {
  ComPtr<ID3D11RenderTargetView> targets[2];
  ComPtr<ID3D11DepthStencilView> depth;
  ComPtr<ID3D11VertexShader> vertexShader;
  ComPtr<ID3D11PixelShader> pixelShader;
  ComPtr<ID3D11ComputeShader> computeShader;
  ComPtr<ID3D11InputLayout> layout;
  ComPtr<ID3D11Buffer> constants[2];
  ComPtr<ID3D11Buffer> vertices[2];
  ComPtr<ID3D11Buffer> indices;
  ComPtr<ID3D11ShaderResourceView> resources[2];
  ComPtr<ID3D11SamplerState> samplers[2];
  ComPtr<ID3D11BlendState> blend;
  ComPtr<ID3D11RasterizerState> rasterizer;
  ComPtr<ID3D11DepthStencilState> depthStencil;

  bool Build(ID3D11Device* device) {
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.MipLevels = desc.ArraySize = 1;
    desc.SampleDesc.Count = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    for (int k = 0; k < 2; ++k) {
      ComPtr<ID3D11Texture2D> texture;
      device->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf());
      if (!texture) return false;
      device->CreateRenderTargetView(texture.Get(), nullptr, targets[k].ReleaseAndGetAddressOf());
      device->CreateShaderResourceView(texture.Get(), nullptr, resources[k].ReleaseAndGetAddressOf());
    }
    desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ComPtr<ID3D11Texture2D> depthTexture;
    device->CreateTexture2D(&desc, nullptr, depthTexture.ReleaseAndGetAddressOf());
    if (depthTexture) device->CreateDepthStencilView(depthTexture.Get(), nullptr, depth.ReleaseAndGetAddressOf());

    ComPtr<ID3DBlob> vs = Compile("float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }", "vs_5_0");
    ComPtr<ID3DBlob> ps = Compile("float4 main() : SV_Target { return float4(1, 0, 1, 1); }", "ps_5_0");
    ComPtr<ID3DBlob> cs = Compile("[numthreads(1, 1, 1)] void main() {}", "cs_5_0");
    if (!vs || !ps || !cs) return false;
    device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                               vertexShader.ReleaseAndGetAddressOf());
    device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr,
                              pixelShader.ReleaseAndGetAddressOf());
    device->CreateComputeShader(cs->GetBufferPointer(), cs->GetBufferSize(), nullptr,
                                computeShader.ReleaseAndGetAddressOf());
    const D3D11_INPUT_ELEMENT_DESC element{
        "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    device->CreateInputLayout(&element, 1, vs->GetBufferPointer(), vs->GetBufferSize(),
                              layout.ReleaseAndGetAddressOf());
    const auto buffer = [&](UINT bind, ComPtr<ID3D11Buffer>& out) {
      D3D11_BUFFER_DESC bufferDesc{256, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
      device->CreateBuffer(&bufferDesc, nullptr, out.ReleaseAndGetAddressOf());
    };
    for (auto& b : constants) buffer(D3D11_BIND_CONSTANT_BUFFER, b);
    for (auto& b : vertices) buffer(D3D11_BIND_VERTEX_BUFFER, b);
    buffer(D3D11_BIND_INDEX_BUFFER, indices);
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    sampler.MaxLOD = D3D11_FLOAT32_MAX;
    for (auto& s : samplers) device->CreateSamplerState(&sampler, s.ReleaseAndGetAddressOf());
    D3D11_BLEND_DESC blendDesc{};
    blendDesc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
    device->CreateBlendState(&blendDesc, blend.ReleaseAndGetAddressOf());
    D3D11_RASTERIZER_DESC rasterDesc{};
    rasterDesc.FillMode = D3D11_FILL_SOLID;
    rasterDesc.CullMode = D3D11_CULL_FRONT;
    rasterDesc.ScissorEnable = TRUE;
    device->CreateRasterizerState(&rasterDesc, rasterizer.ReleaseAndGetAddressOf());
    D3D11_DEPTH_STENCIL_DESC depthDesc{};
    depthDesc.DepthEnable = TRUE;
    depthDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depthDesc.DepthFunc = D3D11_COMPARISON_LESS;
    device->CreateDepthStencilState(&depthDesc, depthStencil.ReleaseAndGetAddressOf());
    return targets[1] && depth && vertexShader && pixelShader && computeShader && layout && constants[1] &&
           vertices[1] && indices && samplers[1] && blend && rasterizer && depthStencil;
  }

  void Bind(ID3D11DeviceContext* context) const {
    ID3D11RenderTargetView* views[2] = {targets[0].Get(), targets[1].Get()};
    context->OMSetRenderTargets(2, views, depth.Get());
    const D3D11_VIEWPORT viewport{0, 0, kWidth, kHeight, 0, 1};
    context->RSSetViewports(1, &viewport);
    const D3D11_RECT scissor{0, 0, kWidth, kHeight};
    context->RSSetScissorRects(1, &scissor);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->CSSetShader(computeShader.Get(), nullptr, 0);
    ID3D11Buffer* buffers[2] = {constants[0].Get(), constants[1].Get()};
    context->VSSetConstantBuffers(0, 2, buffers);
    context->PSSetConstantBuffers(0, 2, buffers);
    context->IASetInputLayout(layout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    ID3D11Buffer* vertexBuffers[2] = {vertices[0].Get(), vertices[1].Get()};
    const UINT strides[2] = {12, 12}, offsets[2] = {0, 0};
    context->IASetVertexBuffers(0, 2, vertexBuffers, strides, offsets);
    context->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    ID3D11ShaderResourceView* views2[2] = {resources[0].Get(), resources[1].Get()};
    context->PSSetShaderResources(0, 2, views2);
    ID3D11SamplerState* samplers2[2] = {samplers[0].Get(), samplers[1].Get()};
    context->PSSetSamplers(0, 2, samplers2);
    const float factor[4] = {1, 1, 1, 1};
    context->OMSetBlendState(blend.Get(), factor, 0xFFFFFFFFu);
    context->RSSetState(rasterizer.Get());
    context->OMSetDepthStencilState(depthStencil.Get(), 1);
  }
};

}  // namespace

void MeasureStateBackup(Bench& bench) {
  BareBlit blit;
  EngineState engine;
  BareWindow window;
  BareTarget target;
  if (!blit.Init(bench.host.Device(), bench.texture.Get()) || !engine.Build(bench.host.Device()) ||
      !window.Open(L"Bare bench state", kWidth, kHeight)) {
    bench.report.Note("state: the host's blit, the engine's state or the window could not be made; no figures");
    return;
  }
  const double start = Now();
  while (window.Content() == nullptr && Now() - start < 3) Pump(5);
  RECT outer{}, client{};
  GetWindowRect(window.Frame(), &outer);
  GetClientRect(window.Frame(), &client);
  SetWindowPos(window.Frame(), HWND_TOP, 0, 0, kWidth + (outer.right - outer.left) - client.right,
               kHeight + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
  Pump(100);
  bool made = false;
  bench.host.Render().Run([&] { made = blit.MakeTarget(window.Content(), BareModel::Flip, target); });
  if (!made) {
    bench.report.Note("state: the host's flip chain could not be made; no figures");
    return;
  }

  std::vector<double> bare, capture, restore;
  bench.host.Render().Run([&] {
    ID3D11DeviceContext* context = bench.host.Context();
    double next = Now();
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
      // The bare frame, then the same frame with the engine's state kept around it.
      next += kInterval;
      while (Now() < next) {
        if (next - Now() > 0.002) Sleep(1);
      }
      const double bareStart = Now();
      blit.Frame(context, target);
      const double bareEnd = Now();
      FinishGpuWork(bench.host.Device(), context);

      next += kInterval;
      while (Now() < next) {
        if (next - Now() > 0.002) Sleep(1);
      }
      engine.Bind(context);
      const double captureStart = Now();
      {
        orvik::PipelineStateBackup backup;
        backup.Capture(context);
        backup.UnbindUnusedStages(context);
        const double captured = Now();
        blit.Frame(context, target);
        const double restoreStart = Now();
        backup.Restore(context);
        const double restored = Now();
        if (frame >= kWarmUp) {
          capture.push_back(captured - captureStart);
          restore.push_back(restored - restoreStart);
        }
      }
      FinishGpuWork(bench.host.Device(), context);
      if (frame >= kWarmUp) bare.push_back(bareEnd - bareStart);
    }
  });
  // The same block back to back on a busy thread, the engine's state set again before each capture.
  std::vector<double> hot;
  hot.reserve(kHotRounds);
  bench.host.Render().Run([&] {
    ID3D11DeviceContext* context = bench.host.Context();
    for (int k = 0; k < kWarmUp + kHotRounds; ++k) {
      engine.Bind(context);
      const double hotStart = Now();
      {
        orvik::PipelineStateBackup backup;
        backup.Capture(context);
        backup.UnbindUnusedStages(context);
        backup.Restore(context);
      }
      if (k >= kWarmUp) hot.push_back(Now() - hotStart);
    }
    FinishGpuWork(bench.host.Device(), context);
    target = BareTarget{};
  });

  std::vector<double> both(capture.size());
  for (size_t k = 0; k < both.size(); ++k) both[k] = capture[k] + restore[k];
  const std::string label = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string bareName = "host's blit + flip Present, render-thread call, median";
  bench.report.Add({"state save + restore on the render thread, " + label + ", median", "us", Median(both) * 1e6,
                    Median(bare) * 1e6, bareName});
  bench.report.Add({"state save + restore on the render thread, " + label + ", p90", "us", Percentile(both, 0.9) * 1e6,
                    Median(bare) * 1e6, bareName});
  bench.report.Add({"state save + restore back to back on a busy render thread, median", "us", Median(hot) * 1e6,
                    Median(bare) * 1e6, bareName});
  bench.report.Add(
      {"state save alone, " + label + ", median", "us", Median(capture) * 1e6, Median(bare) * 1e6, bareName});
  bench.report.Add(
      {"state restore alone, " + label + ", median", "us", Median(restore) * 1e6, Median(bare) * 1e6, bareName});
  bench.report.Note("state: " + std::to_string(kFrames) +
                    " frames each, one every 1/60 s; an engine's full binding (two targets and depth, vertex, pixel "
                    "and compute programs, two of each slot) set before each kept frame");
  std::printf("  state save and restore measured\n");
  std::fflush(stdout);
}

}  // namespace bench
