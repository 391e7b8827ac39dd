// The window's swap chain as the player sees it: after a resize the next frame matches the new client
// area pixel for pixel (and nothing is shown before it), nothing is composed during a drag, and a
// minimised window composes nothing and shows its map again when restored.
#include "compositor_fixture.h"

namespace {

using namespace fixture;

// A texture exactly the client's size whose every texel differs from its neighbours: shown through a
// chain of that size it reaches the screen unchanged; any scaling of a chain of another size breaks it.
uint32_t PixelColour(int x, int y) { return (uint32_t(x % 3) * 0x7F << 16) | (uint32_t(y % 3) * 0x7F << 8) | 0x40; }

ComPtr<ID3D11Texture2D> PixelTexture(int w, int h) {
  std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      texels[static_cast<size_t>(y) * w + x] = textures::Rgba8(PixelColour(x, y));
    }
  }
  return Host().CreateTexture(DXGI_FORMAT_R8G8B8A8_UNORM, w, h, texels.data(), w * 4);
}

// Every pixel of the client area outside the overlay shows PixelColour; waits up to `ms` for it.
bool ShowsPixelExact(const PluginWindow& window, int w, int h, DWORD ms = lab::kReachesScreenMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    lab::Image shot;
    int wrong = 0, checked = 0;
    POINT first{-1, -1};
    if (ShotOfClient(window, shot) && shot.width == w && shot.height == h) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (UnderOverlay(x, y, w, h)) continue;
          ++checked;
          if (!lab::ColourNear(shot.At(x, y), PixelColour(x, y), 8)) {
            if (wrong++ == 0) first = {x, y};
          }
        }
      }
      if (wrong == 0 && checked > 0) return true;
    }
    if (GetTickCount() - start > ms) {
      std::printf("  %d of %d pixels differ in %d x %d (shot %d x %d), first at (%ld,%ld)\n", wrong, checked, w, h,
                  shot.width, shot.height, first.x, first.y);
      return false;
    }
    lab::PumpMessages(100);
  }
}

void ShowPixels(const PluginWindow& window, ComPtr<ID3D11Texture2D>& texture) {
  const SIZE size = ReportedSize(Host(), window);
  texture = PixelTexture(size.cx, size.cy);
  Host().Api().setFrameTexture(window.id, texture.Get(), 0, 0, 1, 1);
  Host().RenderEvent(window.id);
}

constexpr uint32_t kPainted = 0xFF00FF;

TEST(CompositorSwapchain, ResizeTheNextFrameFillsTheNewClientAreaPixelForPixelAndNothingIsShownBeforeIt) {
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(Host().Api(), L"compositor resize", 420, 320, OpenUntil::SizeReported);
  EXPECT_TRUE(window.Valid());
  ComPtr<ID3D11Texture2D> texture;
  ShowPixels(window, texture);
  const SIZE start = ReportedSize(Host(), window);
  EXPECT_TRUE(ShowsPixelExact(window, start.cx, start.cy));

  const struct {
    const char* name;
    int dw, dh;
  } cases[] = {{"one pixel wider", 1, 0}, {"one pixel lower", 0, -1}, {"larger", 61, 47}, {"smaller", -90, -70}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SIZE before = ReportedSize(Host(), window);
    const int w = before.cx + c.dw, h = before.cy + c.dh;
    EXPECT_TRUE(ResizeClient(Host(), window, w, h));
    // Nobody presents on a resize: what is painted over the window now stays until the next frame.
    EXPECT_TRUE(PaintOver(window, kPainted));
    EXPECT_TRUE(KeepsShowing(window, kPainted));
    ShowPixels(window, texture);
    EXPECT_TRUE(ShowsPixelExact(window, w, h));
  }
  Host().Api().destroyWindow(window.id);
}

TEST(CompositorSwapchain, DragWhileTheWindowIsMovedOrSizedNoFrameIsComposedTheFirstFrameAfterItFitsTheFinalSize) {
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(Host().Api(), L"compositor drag", 420, 320, OpenUntil::SizeReported);
  EXPECT_TRUE(window.Valid());
  ComPtr<ID3D11Texture2D> texture;
  ShowPixels(window, texture);
  EXPECT_TRUE(ShowsPixelExact(window, ReportedSize(Host(), window).cx, ReportedSize(Host(), window).cy));

  SendMessageW(window.frame, WM_ENTERSIZEMOVE, 0, 0);
  const SIZE before = ReportedSize(Host(), window);
  EXPECT_TRUE(ResizeClient(Host(), window, before.cx + 40, before.cy + 30));
  EXPECT_TRUE(PaintOver(window, kPainted));
  ComPtr<ID3D11Texture2D> other = SolidTexture(Host(), 0x30C060);
  Host().Api().setFrameTexture(window.id, other.Get(), 0, 0, 1, 1);
  Host().RenderEvents(window.id, 5);
  EXPECT_TRUE(KeepsShowing(window, kPainted));

  SendMessageW(window.frame, WM_EXITSIZEMOVE, 0, 0);
  ShowPixels(window, texture);
  EXPECT_TRUE(ShowsPixelExact(window, before.cx + 40, before.cy + 30));
  Host().Api().destroyWindow(window.id);
}

TEST(CompositorSwapchain, MinimiseAMinimisedWindowComposesNothingAndItsMapComesBackWhenItIsRestored) {
  ForgetSavedPlacement();
  const PluginWindow window = OpenWindow(Host().Api(), L"compositor minimise", 420, 320, OpenUntil::SizeReported);
  ASSERT_TRUE(window.Valid());
  ComPtr<ID3D11Texture2D> texture;
  ShowPixels(window, texture);
  const SIZE size = ReportedSize(Host(), window);
  EXPECT_TRUE(ShowsPixelExact(window, size.cx, size.cy));
  // The device counts a frame's draws: an ordinary frame shows that it does.
  const DrawWork shown = RenderEventWork(Host(), window.id);
  if (shown.counted) {
    EXPECT_TRUE(shown.vertices > 0 && shown.pixels > 0);
  }

  ShowWindow(window.frame, SW_MINIMIZE);
  EXPECT_TRUE(lab::WaitUntil(
      [&] { return ReportedSize(Host(), window).cx == 0 && ReportedSize(Host(), window).cy == 0; }, 3000));
  for (int frame = 0; frame < 3 && shown.counted; ++frame) {
    const DrawWork minimised = RenderEventWork(Host(), window.id);
    EXPECT_TRUE(minimised.counted);
    EXPECT_EQ(minimised.vertices, UINT64{0});
    EXPECT_EQ(minimised.pixels, UINT64{0});
  }

  ShowWindow(window.frame, SW_RESTORE);
  EXPECT_TRUE(lab::WaitUntil(
      [&] { return ReportedSize(Host(), window).cx == size.cx && ReportedSize(Host(), window).cy == size.cy; }, 3000));
  EXPECT_TRUE(PaintOver(window, kPainted));
  ShowPixels(window, texture);
  EXPECT_TRUE(ShowsPixelExact(window, size.cx, size.cy));
  Host().Api().destroyWindow(window.id);
  if (!shown.counted) {
    GTEST_SKIP() << "the device cannot count a frame's draws (no pipeline statistics): not composing was not shown";
  }
}

}  // namespace
