// The diagnostics path on Windows, with the plugin's code linked into this program: a failure the
// plugin keeps to itself reaches OutputDebugStringW once per kind, however many frames repeat it.
// The lines are caught as a debugger catches them, from the exception OutputDebugString raises.
#include <windows.h>

#include <d3d11.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "debug_output.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "plugin/host_files.h"
#include "plugin/render_seam.h"
#include "plugin/window_state.h"
#include "render/blit_pipeline.h"
#include "render/compose_frame.h"

namespace {

using namespace orvik;
using debug_output::CaughtDebugOutput;
using debug_output::Count;
using debug_output::Output;
using debug_output::PrintLines;

// the debug output is caught here: a line of OutputDebugStringW arrives whole, as UTF-16
TEST(DiagnosticsInprocess, TheDebugOutputIsCaughtHereALineOfOutputDebugStringWArrivesWholeAsUTF16) {
  CaughtDebugOutput caught;
  OutputDebugStringW(L"diagnostics test: hello\n");
  EXPECT_EQ(Count("diagnostics test: hello\n"), size_t{1});
  std::lock_guard<std::mutex> lock(Output().mutex);
  EXPECT_TRUE(Output().narrow.empty());
}

// a settings file that cannot be made is reported once with its call and code; a missing one to read is not
TEST(DiagnosticsInprocess, ASettingsFileThatCannotBeMadeIsReportedOnceWithItsCallAndCodeAMissingOneToReadIsNot) {
  CaughtDebugOutput caught;
  const std::u16string missingFolder = u"C:\\orvik-diagnostics-no-such-folder\\";
  EXPECT_EQ(OpenFile(missingFolder + u"config.ini", "r"), nullptr);
  EXPECT_EQ(Count("Orvik: _wfopen_s failed: 0x00000002\n"), size_t{0});
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(OpenFile(missingFolder + u"config.ini.tmp", "wb"), nullptr);
  EXPECT_EQ(Count("Orvik: _wfopen_s failed: 0x00000002\n"), size_t{1});
  PrintLines();
}

// A texture without the shader-resource binding cannot be viewed: every frame fails the same call.
// a call that fails on every frame is reported once, with the code the device gives
TEST(DiagnosticsInprocess, ACallThatFailsOnEveryFrameIsReportedOnceWithTheCodeTheDeviceGives) {
  ComPtr<ID3D11Device> device;
  D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                    device.ReleaseAndGetAddressOf(), nullptr, nullptr);
  ASSERT_TRUE(device);
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = desc.Height = 16;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ComPtr<ID3D11Texture2D> texture;
  ASSERT_TRUE(SUCCEEDED(device->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf())));
  D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
  viewDesc.Format = desc.Format;
  viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  viewDesc.Texture2D.MipLevels = 1;
  ComPtr<ID3D11ShaderResourceView> view;
  const HRESULT refused = device->CreateShaderResourceView(texture.Get(), &viewDesc, view.ReleaseAndGetAddressOf());
  if (SUCCEEDED(refused)) {
    GTEST_SKIP() << "this Direct3D makes a view of a texture without the binding";
  }
  char expected[64];
  std::snprintf(expected, sizeof expected, "Orvik: CreateShaderResourceView failed: 0x%08lX\n",
                static_cast<unsigned long>(refused));

  WNDCLASSEXW windowClass{sizeof(WNDCLASSEXW)};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"DiagnosticsInProcess";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, L"DiagnosticsInProcess", L"diagnostics", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                200, 150, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  lab::PumpMessages(100);
  auto state = std::make_shared<WindowState>();
  state->contentWindow.store(window);
  state->clientWidth.store(160);
  state->clientHeight.store(120);
  state->frameTexture.HandOver(texture.Get());

  CaughtDebugOutput caught;
  InitGraphics(Graphics().Lock(), device.Get());
  for (int frame = 0; frame < 20; ++frame) ComposeFrame(state.get());
  PrintLines();
  EXPECT_EQ(Count(expected), size_t{1});
  TryReleaseSwapChain(*state);
  ShutdownGraphics(Graphics().Lock());
  DestroyWindow(window);
}

// How many lines of OutputDebugStringW hold `part`.
size_t CountContaining(const std::string& part) {
  std::lock_guard<std::mutex> lock(Output().mutex);
  return static_cast<size_t>(std::count_if(Output().wide.begin(), Output().wide.end(), [&](const std::string& line) {
    return line.find(part) != std::string::npos;
  }));
}

// each window's chain is named once, flip or blt model; a resize that makes the same kind names nothing
TEST(DiagnosticsInprocess, EachWindowsChainIsNamedOnceFlipOrBltModelAResizeThatMakesTheSameKindNamesNothing) {
  ComPtr<ID3D11Device> device;
  D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                    device.ReleaseAndGetAddressOf(), nullptr, nullptr);
  ASSERT_TRUE(device);
  WNDCLASSEXW windowClass{sizeof(WNDCLASSEXW)};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"DiagnosticsChains";
  RegisterClassExW(&windowClass);
  const uint32_t texel = 0xFF406080u;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = desc.Height = 1;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  const D3D11_SUBRESOURCE_DATA data{&texel, 4, 4};
  ComPtr<ID3D11Texture2D> texture;
  ASSERT_TRUE(SUCCEEDED(device->CreateTexture2D(&desc, &data, texture.ReleaseAndGetAddressOf())));

  CaughtDebugOutput caught;
  InitGraphics(Graphics().Lock(), device.Get());
  HWND windows[2] = {};
  std::shared_ptr<WindowState> states[2];
  for (int k = 0; k < 2; ++k) {
    windows[k] = CreateWindowExW(0, L"DiagnosticsChains", L"chains", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50 + 250 * k, 50,
                                 200, 150, nullptr, nullptr, windowClass.hInstance, nullptr);
    states[k] = std::make_shared<WindowState>();
    states[k]->contentWindow.store(windows[k]);
    states[k]->clientWidth.store(160);
    states[k]->clientHeight.store(120);
    states[k]->frameTexture.HandOver(texture.Get());
  }
  lab::PumpMessages(100);
  for (auto& state : states) ComposeFrame(state.get());
  for (auto& state : states) ComposeFrame(state.get());
  PrintLines();
  const size_t flip = CountContaining("presents through a flip-model chain");
  const size_t blt = CountContaining("presents through a blt-model chain");
  EXPECT_EQ(flip + blt, size_t{2});
  states[0]->clientWidth.store(161);  // a new chain of the same kind
  ComposeFrame(states[0].get());
  EXPECT_EQ(CountContaining("presents through a "), size_t{2});
  for (int k = 0; k < 2; ++k) {
    TryReleaseSwapChain(*states[k]);
    states[k]->frameTexture.HandOver(nullptr);
    DestroyWindow(windows[k]);
  }
  ShutdownGraphics(Graphics().Lock());
}

}  // namespace
