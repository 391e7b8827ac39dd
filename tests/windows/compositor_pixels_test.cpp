// What the player sees: the game's texture shown through the window's uvRect and through the view
// formats the blit picks, read back from the X screen at the window's client area.
#include <cmath>

#include "compositor_fixture.h"

namespace {

using namespace fixture;

const PluginWindow& Window() {
  static PluginWindow window = [] {
    ForgetSavedPlacement();
    return OpenWindow(Host().Api(), L"compositor pixels", 480, 360, OpenUntil::SizeReported);
  }();
  return window;
}

void Show(ID3D11Texture2D* texture, const UvRect& uv) {
  Host().Api().setFrameTexture(Window().id, texture, uv.u0, uv.v0, uv.u1, uv.v1);
  Host().RenderEvent(Window().id);
}

constexpr UvRect kWhole{0, 0, 1, 1};

TEST(CompositorPixels, UvRectTheWholeTextureFillsTheClientAreaAPartIsMagnifiedU0U1MirrorsOutside01Clamps) {
  EXPECT_TRUE(Window().Valid());
  ComPtr<ID3D11Texture2D> blocks = BlockTexture(Host(), DXGI_FORMAT_R8G8B8A8_UNORM, TexelLayout::Rgba8);
  EXPECT_TRUE(blocks);
  const struct {
    const char* name;
    UvRect uv;
  } cases[] = {
      {"whole texture, corner to corner", kWhole},
      {"middle half magnified", {0.25f, 0.25f, 0.75f, 0.75f}},
      {"mirrored left to right", {1, 0, 0, 1}},
      {"mirrored top to bottom", {0, 1, 1, 0}},
      {"outside 0..1 takes the edge texels", {-1, -1, 2, 2}},
      {"mirrored and partly outside", {1.5f, 0.25f, -0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Show(blocks.Get(), c.uv);
    EXPECT_TRUE(ShowsBlocks(Window(), c.uv));
  }
}

// The windows share one constant buffer for their rectangles, written only when the rectangle to
// show differs from what it holds: each window must still show its own, and a rebuilt buffer must
// be written afresh even when the rectangle has not changed.
TEST(CompositorPixels, UvRectWindowsRenderedInTurnEachShowTheirOwnRectangleAlsoAfterTheSharedObjectsAreRebuilt) {
  EXPECT_TRUE(Window().Valid());
  const PluginWindow second = OpenWindowBeside(Host(), Window(), L"compositor pixels second", 320, 240);
  EXPECT_TRUE(second.Valid());
  ComPtr<ID3D11Texture2D> blocks = BlockTexture(Host(), DXGI_FORMAT_R8G8B8A8_UNORM, TexelLayout::Rgba8);
  const UvRect middle{0.25f, 0.25f, 0.75f, 0.75f};
  Host().Api().setFrameTexture(Window().id, blocks.Get(), kWhole.u0, kWhole.v0, kWhole.u1, kWhole.v1);
  Host().Api().setFrameTexture(second.id, blocks.Get(), middle.u0, middle.v0, middle.u1, middle.v1);
  for (int k = 0; k < 3; ++k) {
    Host().RenderEvent(Window().id);
    Host().RenderEvent(second.id);
  }
  EXPECT_TRUE(ShowsBlocks(Window(), kWhole));
  EXPECT_TRUE(ShowsBlocks(second, middle));
  // The last rectangle written was the second window's; the rebuilt buffer holds none.
  Host().SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  Host().RenderEvents(second.id, 3);
  EXPECT_TRUE(ShowsBlocks(second, middle));
  Host().RenderEvent(Window().id);
  EXPECT_TRUE(ShowsBlocks(Window(), kWhole));
  Host().Api().destroyWindow(second.id);
}

float SrgbToLinear(float encoded) {
  return encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

Rgb SrgbDecoded(Rgb c) {
  auto decode = [](float level) { return SrgbToLinear(Unorm8(level) / 255.0f); };
  return Rgb{decode(c.r), decode(c.g), decode(c.b)};
}

TEST(CompositorPixels, FormatsTypelessTexturesAreShownThroughTheirTypedViewsAnSRGBTextureKeepsItsFormat) {
  EXPECT_TRUE(Window().Valid());
  const struct {
    const char* name;
    DXGI_FORMAT format;
    TexelLayout layout;
    Rgb (*transform)(Rgb);
  } cases[] = {
      {"R8G8B8A8_UNORM", DXGI_FORMAT_R8G8B8A8_UNORM, TexelLayout::Rgba8, nullptr},
      {"R8G8B8A8_TYPELESS as UNORM", DXGI_FORMAT_R8G8B8A8_TYPELESS, TexelLayout::Rgba8, nullptr},
      {"B8G8R8A8_TYPELESS as UNORM", DXGI_FORMAT_B8G8R8A8_TYPELESS, TexelLayout::Bgra8, nullptr},
      {"B8G8R8A8_UNORM", DXGI_FORMAT_B8G8R8A8_UNORM, TexelLayout::Bgra8, nullptr},
      {"R16G16B16A16_TYPELESS as FLOAT", DXGI_FORMAT_R16G16B16A16_TYPELESS, TexelLayout::Rgba16Float, nullptr},
      {"R8G8B8A8_UNORM_SRGB decoded when sampled", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, TexelLayout::Rgba8, SrgbDecoded},
  };
  ComPtr<ID3D11Texture2D> grey = SolidTexture(Host(), 0x303030);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A different picture in between, so that a frame that never came cannot pass for this one.
    Show(grey.Get(), kWhole);
    EXPECT_TRUE(ShowsSolid(Window(), 0x303030));
    ComPtr<ID3D11Texture2D> texture = BlockTexture(Host(), c.format, c.layout);
    EXPECT_TRUE(texture);
    Show(texture.Get(), kWhole);
    EXPECT_TRUE(ShowsBlocks(Window(), kWhole, c.transform));
  }
}

// The engine's anti-aliased render textures: each is resolved into a texture of the window's own,
// which must be made again whenever the next one differs from the last in size or format.
TEST(CompositorPixels, MultisampledThePictureShowsInEveryFormatTheBlitViewsAlsoWhenTheSizeOrFormatChanges) {
  EXPECT_TRUE(Window().Valid());
  const struct {
    const char* name;
    DXGI_FORMAT format;
    DXGI_FORMAT viewFormat;  // of the render target that draws it
    UINT side;
    UINT samples;  // 4 every Direct3D 11 device must offer for these formats; 8 is optional
  } cases[] = {
      {"R8G8B8A8_UNORM, 4 samples", DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM, 32, 4},
      {"R8G8B8A8_UNORM again, twice the size", DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM, 64, 4},
      {"R8G8B8A8_TYPELESS resolved as UNORM", DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM, 64, 4},
      {"B8G8R8A8_UNORM", DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM, 64, 4},
      {"R16G16B16A16_FLOAT", DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT, 64, 4},
      // Written through an sRGB view and sampled through one: the levels come back as drawn.
      {"R8G8B8A8_UNORM_SRGB", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 64, 4},
      {"R8G8B8A8_UNORM, 8 samples", DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM, 32, 8},
  };
  ComPtr<ID3D11Texture2D> grey = SolidTexture(Host(), 0x303030);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ID3D11Texture2D> texture = MultisampledBlockTexture(Host(), c.format, c.viewFormat, c.side, c.samples);
    if (!texture) {
      EXPECT_GT(c.samples, 4);
      std::printf("  this device makes no such texture: case not run\n");
      continue;
    }
    Show(grey.Get(), kWhole);
    EXPECT_TRUE(ShowsSolid(Window(), 0x303030));
    Show(texture.Get(), kWhole);
    EXPECT_TRUE(ShowsBlocks(Window(), kWhole));
  }
}

TEST(CompositorPixels, MultisampledAnIntegerTextureForWhichNoResolveIsDefinedProducesNoFrame) {
  EXPECT_TRUE(Window().Valid());
  ComPtr<ID3D11Texture2D> before = SolidTexture(Host(), 0x40A060);
  Show(before.Get(), kWhole);
  EXPECT_TRUE(ShowsSolid(Window(), 0x40A060));
  ComPtr<ID3D11Texture2D> integer =
      MultisampledBlockTexture(Host(), DXGI_FORMAT_R8G8B8A8_UINT, DXGI_FORMAT_R8G8B8A8_UINT, 32, 4);
  if (!integer) {
    GTEST_SKIP() << "this device makes no multisampled integer texture";
  }
  Host().Api().setFrameTexture(Window().id, integer.Get(), 0, 0, 1, 1);
  Host().RenderEvents(Window().id, 5);
  EXPECT_TRUE(KeepsShowing(Window(), 0x40A060));
}

TEST(CompositorPixels, FormatsATextureWhoseTypelessFormatHasNoTypedViewR24G8TYPELESSProducesNoFrame) {
  EXPECT_TRUE(Window().Valid());
  ComPtr<ID3D11Texture2D> before = SolidTexture(Host(), 0x6040A0);
  Show(before.Get(), kWhole);
  EXPECT_TRUE(ShowsSolid(Window(), 0x6040A0));

  std::vector<uint32_t> depth(16 * 16, 0x80FFFFFFu);
  ComPtr<ID3D11Texture2D> unviewable = Host().CreateTexture(DXGI_FORMAT_R24G8_TYPELESS, 16, 16, depth.data(), 64);
  EXPECT_TRUE(unviewable);
  Host().Api().setFrameTexture(Window().id, unviewable.Get(), 0, 0, 1, 1);
  Host().RenderEvents(Window().id, 5);
  // As long as a frame takes to reach the screen: the old picture stays.
  EXPECT_TRUE(KeepsShowing(Window(), 0x6040A0));

  // The window is not stuck: a viewable texture shows again on the next frame.
  ComPtr<ID3D11Texture2D> blocks = BlockTexture(Host(), DXGI_FORMAT_R8G8B8A8_UNORM, TexelLayout::Rgba8);
  Show(blocks.Get(), kWhole);
  EXPECT_TRUE(ShowsBlocks(Window(), kWhole));
}

}  // namespace
