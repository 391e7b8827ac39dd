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
#include "test_window.h"

namespace {

using namespace orvik;
using debug_output::CaughtDebugOutput;
using debug_output::Count;
using debug_output::Output;
using debug_output::PrintLines;

TEST(DiagnosticsInprocess, TheDebugOutputIsCaughtHereALineOfOutputDebugStringWArrivesWholeAsUTF16) {
  CaughtDebugOutput caught;
  OutputDebugStringW(L"diagnostics test: hello\n");
  EXPECT_EQ(Count("diagnostics test: hello\n"), size_t{1});
  std::lock_guard<std::mutex> lock(Output().mutex);
  EXPECT_TRUE(Output().narrow.empty());
}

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

  const wintest::TestWindow window(160, 120);
  ASSERT_NE(window.child, nullptr);
  auto state = std::make_shared<WindowState>();
  state->contentWindow.store(window.child);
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
}

// How many lines of OutputDebugStringW hold `part`.
size_t CountContaining(const std::string& part) {
  std::lock_guard<std::mutex> lock(Output().mutex);
  return static_cast<size_t>(std::count_if(Output().wide.begin(), Output().wide.end(), [&](const std::string& line) {
    return line.find(part) != std::string::npos;
  }));
}

TEST(DiagnosticsInprocess, EachWindowsChainIsNamedOnceFlipOrBltModelAResizeThatMakesTheSameKindNamesNothing) {
  ComPtr<ID3D11Device> device;
  D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                    device.ReleaseAndGetAddressOf(), nullptr, nullptr);
  ASSERT_TRUE(device);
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
  const wintest::TestWindow windows[2] = {wintest::TestWindow(160, 120, 50), wintest::TestWindow(160, 120, 300)};
  std::shared_ptr<WindowState> states[2];
  for (int k = 0; k < 2; ++k) {
    states[k] = std::make_shared<WindowState>();
    states[k]->contentWindow.store(windows[k].child);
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
  }
  ShutdownGraphics(Graphics().Lock());
}

}  // namespace
