// A window's view of the game's texture seen from inside the renderer, with the plugin's code linked
// into this program: the view and the resolve texture kept across frames and textures, and let go of
// when the texture changes, when the window closes or its record goes, and when the binding changes.
#include <d3d11.h>

#include <memory>

#include "engine_host.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "plugin/render_seam.h"
#include "plugin/window_state.h"
#include "render/blit_pipeline.h"
#include "render/compose_frame.h"
#include "render/frame_source.h"
#include "render/present_target.h"
#include "test_textures.h"
#include "test_window.h"

namespace {

using namespace orvik;
using orvik::host::ReferenceCount;
using textures::NewDevice;

// A window's record as the game and its window thread leave it, with a texture handed over.
struct Record {
  wintest::TestWindow window{200, 150};
  std::shared_ptr<WindowState> state = std::make_shared<WindowState>();
  Record() {
    state->contentWindow.store(window.child);
    state->clientWidth.store(200);
    state->clientHeight.store(150);
  }
  ~Record() {
    if (state) TryReleaseSwapChain(*state);
  }
  void Show(ID3D11Texture2D* texture) {
    state->frameTexture.HandOver(texture);
    ComposeFrame(state.get());
  }
};

// What the window's source holds, each with a reference of the test's own, so that an object the
// source lets go of is seen to go (its count drops to that one reference) and is never replaced by
// another at the same address.
struct Held {
  ComPtr<ID3D11Texture2D> texture;
  ComPtr<ID3D11ShaderResourceView> view;  // the one the blit samples
  ComPtr<ID3D11Texture2D> resolved;
};
Held SourceOf(WindowState& state) {
  GraphicsAccess pipeline = Graphics().Lock();
  Guarded<PresentSlot>::Access present = state.present.Lock();
  const FrameSource* source = present->source.get();
  if (source == nullptr) return {};
  Held held;
  held.texture = source->texture;
  held.view = source->resolveFormat != DXGI_FORMAT_UNKNOWN ? source->resolvedView : source->textureView;
  held.resolved = source->resolved;
  return held;
}

ComPtr<ID3D11Texture2D> MultisampledTexture(ID3D11Device* device, DXGI_FORMAT format, UINT side) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = desc.Height = side;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc = {4, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ComPtr<ID3D11Texture2D> texture;
  device->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf());
  return texture;
}

TEST(FrameSourceInprocess, ATexturesViewIsMadeOnceAndKeptOverItsFramesTheNextTexturesReplacesItNoneForNoTexture) {
  ComPtr<ID3D11Device> device = NewDevice();
  ASSERT_TRUE(device);
  InitGraphics(Graphics().Lock(), device.Get());
  Record record;
  ComPtr<ID3D11Texture2D> first = textures::Solid(device.Get(), 0x204060);
  ComPtr<ID3D11Texture2D> second = textures::Solid(device.Get(), 0x604020);
  record.Show(first.Get());
  const Held shown = SourceOf(*record.state);
  ASSERT_TRUE(shown.view);
  EXPECT_EQ(shown.texture.Get(), first.Get());
  for (int frame = 0; frame < 20; ++frame) {
    record.Show(first.Get());
    EXPECT_EQ(SourceOf(*record.state).view.Get(), shown.view.Get());
  }
  EXPECT_EQ(ReferenceCount(shown.view.Get()), ULONG{2});  // the source's and this test's

  record.Show(second.Get());
  const Held next = SourceOf(*record.state);
  EXPECT_EQ(next.texture.Get(), second.Get());
  EXPECT_TRUE(next.view && next.view.Get() != shown.view.Get());
  EXPECT_EQ(ReferenceCount(shown.view.Get()), ULONG{1});

  record.Show(nullptr);
  EXPECT_FALSE(SourceOf(*record.state).texture);
  EXPECT_EQ(ReferenceCount(next.view.Get()), ULONG{1});
  ShutdownGraphics(Graphics().Lock());
}

TEST(FrameSourceInprocess, AMultisampledTexturesResolveTextureIsKeptForOneOfTheSameSizeAndFormatMadeAnewOtherwise) {
  ComPtr<ID3D11Device> device = NewDevice();
  ASSERT_TRUE(device);
  InitGraphics(Graphics().Lock(), device.Get());
  Record record;
  const struct {
    const char* name;
    DXGI_FORMAT format;
    UINT side;
    bool sameResolveTexture;  // as the row before
  } cases[] = {
      {"the first", DXGI_FORMAT_R8G8B8A8_UNORM, 64, false},
      {"another texture of the same size and format", DXGI_FORMAT_R8G8B8A8_UNORM, 64, true},
      {"another size", DXGI_FORMAT_R8G8B8A8_UNORM, 32, false},
      {"another format", DXGI_FORMAT_B8G8R8A8_UNORM, 32, false},
      {"typeless, resolved in its typed form as the one before", DXGI_FORMAT_B8G8R8A8_TYPELESS, 32, true},
  };
  Held before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ID3D11Texture2D> texture = MultisampledTexture(device.Get(), c.format, c.side);
    ASSERT_TRUE(texture);
    record.Show(texture.Get());
    const Held now = SourceOf(*record.state);
    ASSERT_TRUE(now.resolved && now.view);
    D3D11_TEXTURE2D_DESC desc{};
    now.resolved->GetDesc(&desc);
    EXPECT_TRUE(desc.Width == c.side && desc.Height == c.side && desc.SampleDesc.Count == 1);
    EXPECT_NE(desc.Format, DXGI_FORMAT_B8G8R8A8_TYPELESS);
    EXPECT_EQ(now.resolved.Get() == before.resolved.Get(), c.sameResolveTexture);
    if (before.resolved && !c.sameResolveTexture) {
      EXPECT_EQ(ReferenceCount(before.resolved.Get()), ULONG{1});
      EXPECT_EQ(ReferenceCount(before.view.Get()), ULONG{1});
    }
    before = now;
  }
  // A single-sampled texture needs no resolve: the window's copy goes.
  ComPtr<ID3D11Texture2D> plain = textures::Solid(device.Get(), 0x208040);
  record.Show(plain.Get());
  EXPECT_FALSE(SourceOf(*record.state).resolved);
  EXPECT_EQ(ReferenceCount(before.resolved.Get()), ULONG{1});
  ShutdownGraphics(Graphics().Lock());
}

// The objects belong to the device binding they were made in, as the window's chain does: the next
// frame of a later binding lets them go, and so do the window's close and the record's end.
TEST(FrameSourceInprocess, WhatASourceMadeGoesAtTheNextFrameOfANewBindingAtTheWindowsCloseAndWithTheRecord) {
  ComPtr<ID3D11Device> device = NewDevice();
  ASSERT_TRUE(device);
  InitGraphics(Graphics().Lock(), device.Get());
  Record rebound;
  Record closed;
  auto ended = std::make_unique<Record>();
  ComPtr<ID3D11Texture2D> multisampled = MultisampledTexture(device.Get(), DXGI_FORMAT_R8G8B8A8_UNORM, 64);
  ComPtr<ID3D11Texture2D> plain = textures::Solid(device.Get(), 0x402080);
  rebound.Show(multisampled.Get());
  closed.Show(plain.Get());
  ended->Show(plain.Get());
  const Held reboundHeld = SourceOf(*rebound.state);
  const Held closedHeld = SourceOf(*closed.state);
  const Held endedHeld = SourceOf(*ended->state);
  ASSERT_TRUE(reboundHeld.resolved && reboundHeld.view && closedHeld.view && endedHeld.view);

  EXPECT_TRUE(TryReleaseSwapChain(*closed.state));
  EXPECT_FALSE(SourceOf(*closed.state).texture);
  EXPECT_EQ(ReferenceCount(closedHeld.view.Get()), ULONG{1});
  ended.reset();
  EXPECT_EQ(ReferenceCount(endedHeld.view.Get()), ULONG{1});

  // A shutdown and the same device bound anew: a new binding all the same.
  ShutdownGraphics(Graphics().Lock());
  InitGraphics(Graphics().Lock(), device.Get());
  rebound.Show(multisampled.Get());
  const Held reboundAgain = SourceOf(*rebound.state);
  EXPECT_TRUE(reboundAgain.view && reboundAgain.view.Get() != reboundHeld.view.Get());
  EXPECT_TRUE(reboundAgain.resolved && reboundAgain.resolved.Get() != reboundHeld.resolved.Get());
  EXPECT_EQ(ReferenceCount(reboundHeld.view.Get()), ULONG{1});
  EXPECT_EQ(ReferenceCount(reboundHeld.resolved.Get()), ULONG{1});
  ShutdownGraphics(Graphics().Lock());
}

}  // namespace
