// The lab's own check: everything the product's Windows tests rely on works here. A D3D11 device, both
// blit shaders compile, a blit into a swap chain on a child window reaches the X screen, and a press of
// the real X pointer arrives at that child window with its client coordinates.
#include <d3d11.h>
#include <d3dcompiler.h>
#include <windows.h>

#include <atomic>

#include "gtest_windows.h"
#include "lab_agent.h"
#include "render/blit_shaders.h"

namespace {

template <typename T>
struct Ref {  // a minimal owning COM pointer for the test
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  // Hands out the bare slot for a creating call to fill. What the slot held is not released, so
  // fill each Ref only once.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  operator T*() const { return p; }
};

// -1 means no press yet; the blit test waits for X to leave it. ChildProc runs on the test's own
// thread, from PumpMessages, so once the wait sees X, Y is stored too.
std::atomic<LONG> childPressX{-1}, childPressY{-1};

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    // Client coordinates are signed 16-bit halves: without the cast, 0xFFFF would read as 65535
    // instead of -1.
    childPressX = static_cast<short>(LOWORD(lParam));
    childPressY = static_cast<short>(HIWORD(lParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct Device {
  // Members are destroyed in reverse order, so the context is released before the device.
  Ref<ID3D11Device> device;
  Ref<ID3D11DeviceContext> context;
  D3D_FEATURE_LEVEL level{};
  bool Create() {
    // With no list of levels given, D3D11 tries 11_0 first and then lower ones, so success alone
    // does not promise 11_0; the first test checks `level` for that.
    return SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                       &device, &level, &context));
  }
};

bool Compile(const char* text, size_t length, const char* name, const char* target, ID3DBlob** code) {
  Ref<ID3DBlob> errors;
  HRESULT hr = D3DCompile(text, length, name, nullptr, nullptr, "main", target, 0, 0, code, &errors);
  // The compiler's messages are printed only on failure; the blob can also hold warnings from a
  // compile that succeeded.
  if (FAILED(hr) && errors.p != nullptr) std::printf("  %s\n", static_cast<const char*>(errors->GetBufferPointer()));
  return SUCCEEDED(hr);
}

TEST(LabSelftest, DeviceHasFeatureLevel110) {
  Device d;
  EXPECT_TRUE(d.Create());
  // `level` starts at zero, so this fails as well when no device was made.
  EXPECT_GE(d.level, D3D_FEATURE_LEVEL_11_0);
}

// the product's blit shaders compile for shader model 5 with the lab's compiler
TEST(LabSelftest, BlitShadersCompileForShaderModel5) {
  Ref<ID3DBlob> vs, ps;
  EXPECT_TRUE(Compile(orvik::kBlitVertexShader, orvik::kBlitVertexShaderLength, "BlitVS", "vs_5_0", &vs));
  EXPECT_TRUE(Compile(orvik::kBlitPixelShader, orvik::kBlitPixelShaderLength, "BlitPS", "ps_5_0", &ps));
}

// Goes the whole way once, in the order the steps depend on: windows, device, swap chain on the
// child, a drawn texture, a screenshot, then a real press. The checks don't stop the test; it
// returns early only where a null chain or shader blob would be used next.
TEST(LabSelftest, BlitIntoAChildWindowsSwapChainReachesTheScreenTheXPointerReachesTheChild) {
  EXPECT_TRUE(lab::AgentAvailable());
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW parentClass{sizeof(WNDCLASSEXW)};
  parentClass.lpfnWndProc = DefWindowProcW;
  parentClass.hInstance = instance;
  parentClass.lpszClassName = L"LabParent";
  RegisterClassExW(&parentClass);
  WNDCLASSEXW childClass{sizeof(WNDCLASSEXW)};
  childClass.lpfnWndProc = ChildProc;
  childClass.hInstance = instance;
  childClass.lpszClassName = L"LabChild";
  RegisterClassExW(&childClass);

  HWND parent = CreateWindowExW(0, L"LabParent", L"lab", WS_OVERLAPPEDWINDOW, 100, 100, 420, 340, nullptr, nullptr,
                                instance, nullptr);
  EXPECT_NE(parent, nullptr);
  RECT client{};
  GetClientRect(parent, &client);
  // The client area is smaller than the 420 x 340 window by its frame and caption. The child, the
  // back buffer, the viewport and the screenshot all take this one size, so a pixel of the shot is
  // a pixel of the back buffer.
  const int w = client.right, h = client.bottom;
  HWND child =
      CreateWindowExW(0, L"LabChild", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, w, h, parent, nullptr, instance, nullptr);
  EXPECT_NE(child, nullptr);
  ShowWindow(parent, SW_SHOWDEFAULT);
  UpdateWindow(parent);
  // Gives the window time to appear on the screen before anything is drawn into it.
  lab::PumpMessages(300);

  Device d;
  EXPECT_TRUE(d.Create());
  Ref<IDXGIDevice> dxgiDevice;
  Ref<IDXGIAdapter> adapter;
  Ref<IDXGIFactory> factory;
  // The swap chain has to come from the factory behind the device's own adapter, so it is reached
  // from the device and not created separately.
  EXPECT_TRUE(SUCCEEDED(d.device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice))));
  EXPECT_TRUE(SUCCEEDED(dxgiDevice->GetAdapter(&adapter)));
  EXPECT_TRUE(SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory))));
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc.Width = w;
  desc.BufferDesc.Height = h;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 2;
  // The child, not the parent: the blit has to show in a child window, and the press below has to
  // arrive there.
  desc.OutputWindow = child;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  Ref<IDXGISwapChain> chain;
  EXPECT_TRUE(SUCCEEDED(factory->CreateSwapChain(d.device, &desc, &chain)));
  if (chain.p == nullptr) return;
  Ref<ID3D11Texture2D> backBuffer;
  Ref<ID3D11RenderTargetView> target;
  // With the DISCARD swap effect, buffer 0 is the one to draw into in every frame, so a single
  // target view serves the whole loop.
  chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer));
  d.device->CreateRenderTargetView(backBuffer, nullptr, &target);

  // A 2x2 texture: red, green / blue, white (RGBA bytes).
  const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  D3D11_TEXTURE2D_DESC texDesc{};
  texDesc.Width = texDesc.Height = 2;
  texDesc.MipLevels = texDesc.ArraySize = 1;
  texDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  texDesc.SampleDesc.Count = 1;
  texDesc.Usage = D3D11_USAGE_DEFAULT;
  texDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  // A row is 2 texels of 4 bytes, hence the pitch of 8. The texels are little-endian: 0xFF0000FF
  // lies in memory as FF 00 00 FF, opaque red.
  D3D11_SUBRESOURCE_DATA init{texels, 8, 0};
  Ref<ID3D11Texture2D> texture;
  Ref<ID3D11ShaderResourceView> view;
  EXPECT_TRUE(SUCCEEDED(d.device->CreateTexture2D(&texDesc, &init, &texture)));
  d.device->CreateShaderResourceView(texture, nullptr, &view);

  Ref<ID3DBlob> vsCode, psCode;
  EXPECT_TRUE(Compile(orvik::kBlitVertexShader, orvik::kBlitVertexShaderLength, "BlitVS", "vs_5_0", &vsCode));
  EXPECT_TRUE(Compile(orvik::kBlitPixelShader, orvik::kBlitPixelShaderLength, "BlitPS", "ps_5_0", &psCode));
  if (vsCode.p == nullptr || psCode.p == nullptr) return;
  Ref<ID3D11VertexShader> vs;
  Ref<ID3D11PixelShader> ps;
  d.device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, &vs);
  d.device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &ps);
  const float uv[4] = {0, 0, 1, 1};
  // 16 bytes hold the four floats of `uv`; a constant buffer's size must be a multiple of 16.
  D3D11_BUFFER_DESC cbDesc{16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA cbInit{uv, 0, 0};
  Ref<ID3D11Buffer> cb;
  d.device->CreateBuffer(&cbDesc, &cbInit, &cb);
  D3D11_SAMPLER_DESC samplerDesc{};
  // Point sampling keeps each texel a flat quarter of the picture. A linear filter would blend the
  // colours towards the middle.
  samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  samplerDesc.MaxLOD = D3D11_FLOAT32_MAX;
  Ref<ID3D11SamplerState> sampler;
  d.device->CreateSamplerState(&samplerDesc, &sampler);
  D3D11_RASTERIZER_DESC rasterDesc{};
  rasterDesc.FillMode = D3D11_FILL_SOLID;
  // Without culling, the triangle shows whichever way its corners turn.
  rasterDesc.CullMode = D3D11_CULL_NONE;
  Ref<ID3D11RasterizerState> raster;
  d.device->CreateRasterizerState(&rasterDesc, &raster);

  for (int frame = 0; frame < 3; ++frame) {
    ID3D11RenderTargetView* targets[] = {target};
    d.context->OMSetRenderTargets(1, targets, nullptr);
    D3D11_VIEWPORT viewport{0, 0, float(w), float(h), 0, 1};
    d.context->RSSetViewports(1, &viewport);
    d.context->VSSetShader(vs, nullptr, 0);
    ID3D11Buffer* buffers[] = {cb};
    d.context->VSSetConstantBuffers(0, 1, buffers);
    d.context->PSSetShader(ps, nullptr, 0);
    // No layout and no vertex buffer: the vertex shader gets no vertex data and has to make the
    // three corners of Draw(3, 0) by itself.
    d.context->IASetInputLayout(nullptr);
    d.context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ID3D11ShaderResourceView* views[] = {view};
    d.context->PSSetShaderResources(0, 1, views);
    ID3D11SamplerState* samplers[] = {sampler};
    d.context->PSSetSamplers(0, 1, samplers);
    d.context->RSSetState(raster);
    d.context->Draw(3, 0);
    chain->Present(0, 0);
    // Lets the windows handle their messages between frames, on the thread that also draws.
    lab::PumpMessages(100);
  }
  lab::PumpMessages(300);

  POINT origin = lab::ClientOrigin(child);
  lab::Image shot;
  EXPECT_TRUE(lab::Screenshot(origin.x, origin.y, w, h, shot));
  // The middle of each quarter, as far from the colour borders as can be: with a client area 400
  // wide, x is 100 and 300, and the border lies at 200.
  const struct {
    int x, y;
    uint32_t rgb;
  } expected[] = {{w / 4, h / 4, 0xFF0000},
                  {3 * w / 4, h / 4, 0x00FF00},
                  {w / 4, 3 * h / 4, 0x0000FF},
                  {3 * w / 4, 3 * h / 4, 0xFFFFFF}};
  for (const auto& e : expected) {
    const uint32_t got = shot.At(e.x, e.y);
    if (!lab::ColourNear(got, e.rgb, 8)) std::printf("  pixel (%d,%d) is %06X, expected %06X\n", e.x, e.y, got, e.rgb);
    EXPECT_TRUE(lab::ColourNear(got, e.rgb, 8));
  }

  // The real X pointer: press inside the child and see the message with client coordinates.
  const int px = 37, py = 53;
  char args[160];
  // The pointer takes screen coordinates, so the child's origin is added. The button stays down
  // for 0.15 s before it is let go.
  std::snprintf(args, sizeof args, "mousemove %ld %ld mousedown 1 sleep 0.15 mouseup 1", origin.x + px, origin.y + py);
  EXPECT_EQ(lab::Pointer(args), 0);
  // The agent's answer says only that the pointer command ended; the message may still be on its
  // way, so the test pumps until ChildProc has stored it.
  EXPECT_TRUE(lab::WaitUntil([] { return childPressX.load() >= 0; }, 3000));
  EXPECT_EQ(childPressX.load(), LONG{px});
  EXPECT_EQ(childPressY.load(), LONG{py});
  // Destroys the child along with its parent.
  DestroyWindow(parent);
}

}  // namespace
