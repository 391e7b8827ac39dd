// The host's own window thread, swap chain and blit, for the benchmarks' baselines: what the host
// does without the plugin.
#include "bare_window.h"

#include <d3dcompiler.h>
#include <dxgi.h>

#include "render/blit_shaders.h"
#include "render/pipeline_state_backup.h"

namespace bench {
namespace {

constexpr wchar_t kFrameClass[] = L"OrvikBench_BareFrame";
constexpr wchar_t kChildClass[] = L"OrvikBench_BareChild";

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (HWND child = FindWindowExW(window, nullptr, kChildClass, nullptr)) {
        SetWindowPos(child, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void RegisterClassesOnce() {
  static const bool registered = [] {
    WNDCLASSEXW frame{};
    frame.cbSize = sizeof frame;
    frame.style = CS_HREDRAW | CS_VREDRAW;
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = GetModuleHandleW(nullptr);
    frame.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    frame.lpszClassName = kFrameClass;
    RegisterClassExW(&frame);
    WNDCLASSEXW child{};
    child.cbSize = sizeof child;
    child.lpfnWndProc = DefWindowProcW;
    child.hInstance = GetModuleHandleW(nullptr);
    child.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    child.lpszClassName = kChildClass;
    RegisterClassExW(&child);
    return true;
  }();
  (void)registered;
}

bool Compile(const char* text, size_t length, const char* target, ComPtr<ID3DBlob>& code) {
  ComPtr<ID3DBlob> errors;
  return SUCCEEDED(D3DCompile(text, length, nullptr, nullptr, nullptr, "main", target, 0, 0,
                              code.ReleaseAndGetAddressOf(), errors.ReleaseAndGetAddressOf()));
}

}  // namespace

bool BareWindow::Open(const wchar_t* caption, int width, int height) {
  RegisterClassesOnce();
  HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this, caption, width, height, created] { Run(caption, width, height, created); });
  WaitForSingleObject(created, 5000);
  CloseHandle(created);
  return frame_.load() != nullptr;
}

void BareWindow::Run(const wchar_t* caption, int width, int height, HANDLE created) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND frame = CreateWindowExW(WS_EX_APPWINDOW, kFrameClass, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               width, height, nullptr, nullptr, instance, nullptr);
  frame_.store(frame);
  SetEvent(created);
  if (frame == nullptr) return;
  RECT client{};
  GetClientRect(frame, &client);
  content_.store(CreateWindowExW(0, kChildClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                 frame, nullptr, instance, nullptr));
  ShowWindow(frame, SW_SHOWDEFAULT);
  UpdateWindow(frame);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void BareWindow::Close() {
  if (!thread_.joinable()) return;
  if (HWND frame = frame_.load()) PostMessageW(frame, WM_CLOSE, 0, 0);
  thread_.join();
  frame_.store(nullptr);
  content_.store(nullptr);
}

bool BareBlit::Init(ID3D11Device* device, ID3D11Texture2D* texture) {
  device_ = device;
  ComPtr<ID3DBlob> vertexCode, pixelCode;
  if (!Compile(orvik::kBlitVertexShader, orvik::kBlitVertexShaderLength, "vs_5_0", vertexCode) ||
      !Compile(orvik::kBlitPixelShader, orvik::kBlitPixelShaderLength, "ps_5_0", pixelCode)) {
    return false;
  }
  device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                             vertexShader_.ReleaseAndGetAddressOf());
  device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                            pixelShader_.ReleaseAndGetAddressOf());
  D3D11_SAMPLER_DESC sampler{};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.MaxLOD = D3D11_FLOAT32_MAX;
  device->CreateSamplerState(&sampler, sampler_.ReleaseAndGetAddressOf());
  D3D11_BLEND_DESC blend{};
  blend.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  device->CreateBlendState(&blend, blend_.ReleaseAndGetAddressOf());
  D3D11_RASTERIZER_DESC rasterizer{};
  rasterizer.FillMode = D3D11_FILL_SOLID;
  rasterizer.CullMode = D3D11_CULL_NONE;
  device->CreateRasterizerState(&rasterizer, rasterizer_.ReleaseAndGetAddressOf());
  // The whole texture, always: written once, as the plugin writes its rectangle only when it changes.
  D3D11_BUFFER_DESC constants{};
  constants.ByteWidth = 16;
  constants.Usage = D3D11_USAGE_IMMUTABLE;
  constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const D3D11_SUBRESOURCE_DATA initial{uv, 0, 0};
  device->CreateBuffer(&constants, &initial, constants_.ReleaseAndGetAddressOf());
  D3D11_SHADER_RESOURCE_VIEW_DESC view{};
  view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  view.Texture2D.MipLevels = 1;
  device->CreateShaderResourceView(texture, &view, textureView_.ReleaseAndGetAddressOf());
  return vertexShader_ && pixelShader_ && constants_ && textureView_;
}

bool BareBlit::MakeTarget(HWND window, BareModel model, BareTarget& target) const {
  RECT client{};
  GetClientRect(window, &client);
  if (client.right <= 0 || client.bottom <= 0) return false;
  ComPtr<IDXGIDevice> dxgiDevice;
  ComPtr<IDXGIAdapter> adapter;
  ComPtr<IDXGIFactory> factory;
  if (FAILED(device_->QueryInterface(IID_PPV_ARGS(dxgiDevice.ReleaseAndGetAddressOf()))) ||
      FAILED(dxgiDevice->GetAdapter(adapter.ReleaseAndGetAddressOf())) ||
      FAILED(adapter->GetParent(IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())))) {
    return false;
  }
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc.Width = static_cast<UINT>(client.right);
  desc.BufferDesc.Height = static_cast<UINT>(client.bottom);
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 2;
  desc.OutputWindow = window;
  desc.Windowed = TRUE;
  desc.SwapEffect = model == BareModel::Flip ? DXGI_SWAP_EFFECT_FLIP_DISCARD : DXGI_SWAP_EFFECT_DISCARD;
  desc.Flags = model == BareModel::Flip ? 0 : DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
  if (FAILED(factory->CreateSwapChain(device_, &desc, target.swapChain.ReleaseAndGetAddressOf()))) return false;
  ComPtr<ID3D11Texture2D> buffer;
  target.swapChain->GetBuffer(0, IID_PPV_ARGS(buffer.ReleaseAndGetAddressOf()));
  if (buffer) device_->CreateRenderTargetView(buffer.Get(), nullptr, target.view.ReleaseAndGetAddressOf());
  target.width = client.right;
  target.height = client.bottom;
  return static_cast<bool>(target.view);
}

void BareBlit::Frame(ID3D11DeviceContext* context, BareTarget& target) const {
  Draw(context, target);
  target.swapChain->Present(0, 0);
  context->OMSetRenderTargets(0, nullptr, nullptr);
}

void BareBlit::GuestFrame(ID3D11DeviceContext* context, BareTarget& target) const {
  orvik::PipelineStateBackup backup;
  backup.Capture(context);
  backup.UnbindUnusedStages(context);
  Draw(context, target);
  target.swapChain->Present(0, 0);
  backup.Restore(context);
}

void BareBlit::Draw(ID3D11DeviceContext* context, BareTarget& target) const {
  Bind(context, target);
  context->Draw(3, 0);
}

void BareBlit::Bind(ID3D11DeviceContext* context, BareTarget& target) const {
  ID3D11ShaderResourceView* textureView = textureView_.Get();
  ID3D11RenderTargetView* view = target.view.Get();
  context->OMSetRenderTargets(1, &view, nullptr);
  const D3D11_VIEWPORT viewport{0, 0, static_cast<float>(target.width), static_cast<float>(target.height), 0, 1};
  context->RSSetViewports(1, &viewport);
  context->VSSetShader(vertexShader_.Get(), nullptr, 0);
  ID3D11Buffer* constants = constants_.Get();
  context->VSSetConstantBuffers(0, 1, &constants);
  context->PSSetShader(pixelShader_.Get(), nullptr, 0);
  context->IASetInputLayout(nullptr);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context->PSSetShaderResources(0, 1, &textureView);
  ID3D11SamplerState* sampler = sampler_.Get();
  context->PSSetSamplers(0, 1, &sampler);
  const float blendFactor[4] = {0, 0, 0, 0};
  context->OMSetBlendState(blend_.Get(), blendFactor, 0xFFFFFFFFu);
  context->RSSetState(rasterizer_.Get());
}

}  // namespace bench
