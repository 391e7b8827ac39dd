// The overlay as the player sees it over the map: the toolbar strip, the compass, and the glyphs
// merged from the system fonts (the em dash of the status line, the two button symbols), read back
// from the X screen and compared with frames drawn while those font files are missing; the overlay
// kept at rest over new map frames, and what still reaches it (status line, tooltip, popup).
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "compositor_fixture.h"

namespace {

using namespace fixture;

constexpr uint32_t kMap = 0x3C6E46;        // a plain map colour, unlike every overlay colour
constexpr uint32_t kToolbarBg = 0x1F1F1F;  // the window colour, 0.12 grey

const PluginWindow& Window() {
  static PluginWindow window = [] {
    ForgetSavedPlacement();
    PluginWindow w = OpenWindow(Host().Api(), L"overlay on screen", 480, 360, OpenUntil::SizeReported);
    // Keep the real pointer off the window, so that nothing shows hovered.
    RECT outer{};
    GetWindowRect(w.frame, &outer);
    const int x = outer.right + 40 < 1280 ? 1270 : 5;
    const int y = outer.bottom + 40 < 800 ? 790 : 5;
    lab::Pointer("mousemove " + std::to_string(x) + " " + std::to_string(y));
    return w;
  }();
  return window;
}

// Shows the plain map and waits until the frame is on the screen; then takes the client area.
bool ShowFrame(lab::Image& shot) {
  static ComPtr<ID3D11Texture2D> map = SolidTexture(Host(), kMap);
  Host().Api().setFrameTexture(Window().id, map.Get(), 0, 0, 1, 1);
  Host().RenderEvents(Window().id, 2);
  if (!ShowsSolid(Window(), kMap)) return false;
  lab::PumpMessages(100);
  return ShotOfClient(Window(), shot);
}

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// The bounding box of the text's pixels in a rectangle of the shot: white text, anti-aliased, over
// backgrounds whose darkest channel is at most 45 (the strip, the buttons).
struct Ink {
  int count = 0;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int Width() const { return count ? right - left + 1 : 0; }
  int Height() const { return count ? bottom - top + 1 : 0; }
};
Ink InkIn(const lab::Image& shot, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = shot.At(x, y);
      if (Channel(c, 16) < 90 || Channel(c, 8) < 90 || Channel(c, 0) < 90) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}
std::string Describe(const char* what, const Ink& ink) {
  char line[128];
  std::snprintf(line, sizeof line, "  %s: %d ink pixels in %d x %d\n", what, ink.count, ink.Width(), ink.Height());
  return line;
}

// Where the three glyphs sit: the status line starts at x 6, its text rows h-20..h-7; the dash
// follows "Ostvale " (8 cells of 7 pixels); the button labels are centred in 22 x 18 buttons.
struct Glyphs {
  Ink dash, follow, gear;
};
Glyphs Measure(const lab::Image& shot) {
  const int w = shot.width, h = shot.height;
  Glyphs g;
  g.dash = InkIn(shot, 62, h - 21, 76, h - 5);
  g.follow = InkIn(shot, w - 52, h - 19, w - 34, h - 3);
  g.gear = InkIn(shot, w - 26, h - 19, w - 8, h - 3);
  std::printf("%s%s%s", Describe("dash", g.dash).c_str(), Describe("follow", g.follow).c_str(),
              Describe("gear", g.gear).c_str());
  return g;
}

// The strip and the compass over a map of colour `map`, as a frame at 96 DPI draws them.
void CheckStripAndCompass(const lab::Image& shot, uint32_t map) {
  const int w = shot.width, h = shot.height;

  // The strip: the bottom 22 rows in the window colour right of the status line, the map above it.
  for (int x = 160; x < w - 60; x += 23) {
    for (int y : {h - 22, h - 11, h - 1}) {
      if (!lab::ColourNear(shot.At(x, y), kToolbarBg, 4)) std::printf("  (%d,%d) is %06X\n", x, y, shot.At(x, y));
      EXPECT_TRUE(lab::ColourNear(shot.At(x, y), kToolbarBg, 4));
    }
    EXPECT_TRUE(lab::ColourNear(shot.At(x, h - 23), map, 4));
  }
  // The status line's text at its left end.
  EXPECT_GT(InkIn(shot, 6, h - 21, 60, h - 5).count, 20);

  // The compass: 92 x 92 above the strip, 10 from the right edge, centre (w - 56, h - 78).
  const int cx = w - 56, cy = h - 78;
  // Outside the disc the square has no background: the map shows.
  EXPECT_TRUE(lab::ColourNear(shot.At(w - 101, h - 123), map, 4));
  EXPECT_TRUE(lab::ColourNear(shot.At(w - 12, h - 34), map, 4));
  // The disc: its dark fill, 200/255 over the map, between the ticks and the needle.
  auto blend = [](int fill, int under) { return (fill * 200 + under * 55 + 127) / 255; };
  const uint32_t disc = (uint32_t(blend(22, Channel(map, 16))) << 16) | (uint32_t(blend(22, Channel(map, 8))) << 8) |
                        uint32_t(blend(22, Channel(map, 0)));
  for (POINT p : {POINT{cx - 18, cy + 12}, POINT{cx + 18, cy + 12}, POINT{cx - 14, cy - 18}}) {
    if (!lab::ColourNear(shot.At(p.x, p.y), disc, 6))
      std::printf("  disc (%ld,%ld) is %06X, expected %06X\n", p.x, p.y, shot.At(p.x, p.y), disc);
    EXPECT_TRUE(lab::ColourNear(shot.At(p.x, p.y), disc, 6));
  }
  // At rotation 0 the red north half of the needle points up, the light south half down.
  EXPECT_TRUE(lab::ColourNear(shot.At(cx, cy - 15), 0xCD3232, 12));
  const uint32_t south = shot.At(cx, cy + 10);
  EXPECT_TRUE(Channel(south, 16) > 150 && Channel(south, 8) > 150);
  // The red "N" beyond the needle's tip, 40 pixels up.
  int red = 0;
  for (int y = cy - 48; y < cy - 32; ++y) {
    for (int x = cx - 6; x < cx + 8; ++x) {
      const uint32_t c = shot.At(x, y);
      if (Channel(c, 16) > 170 && Channel(c, 8) < 110 && Channel(c, 0) < 110) ++red;
    }
  }
  EXPECT_GE(red, 8);
}

TEST(OverlayScreen, ToolbarStripAndCompassAreDrawnOverTheMap) {
  EXPECT_TRUE(Window().Valid());
  lab::Image shot;
  EXPECT_TRUE(ShowFrame(shot));
  if (shot.width == 0) return;
  CheckStripAndCompass(shot, kMap);
}

// Issues frames while it waits, as a game renders: what the overlay shows comes only with frames.
::testing::AssertionResult FramesShow(const std::function<bool(const lab::Image&)>& shows,
                                      DWORD ms = lab::kReachesScreenMs) {
  lab::Image shot;
  return lab::WaitUntil(
      [&] {
        Host().RenderEvents(Window().id, 4);
        lab::PumpMessages(20);
        return ShotOfClient(Window(), shot) && shows(shot);
      },
      ms);
}

// Pixels that show neither the map nor the strip or compass: a tooltip or popup.
int PixelsOffTheMap(const lab::Image& shot, uint32_t map) {
  int off = 0;
  for (int y = 0; y < shot.height; y += 2) {
    for (int x = 0; x < shot.width; x += 2) {
      if (fixture::UnderOverlay(x, y, shot.width, shot.height)) continue;
      if (!lab::ColourNear(shot.At(x, y), map, 8)) ++off;
    }
  }
  return off;
}

void MovePointerTo(int x, int y) {
  const POINT origin = lab::ClientOrigin(Window().content);
  lab::Pointer("mousemove " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y));
}

// The overlay sees the buttons once a frame: frames run while the button is down, and again after.
void ClickAt(int x, int y) {
  MovePointerTo(x, y);
  for (const char* button : {"mousedown 1", "mouseup 1"}) {
    lab::PumpMessages(100);
    Host().RenderEvents(Window().id, 4);
    lab::Pointer(button);
  }
  lab::PumpMessages(100);
}

TEST(OverlayScreen, TheOverlayAtRestStaysOverEveryNewMapFrameAStatusLineATooltipAndThePopupReachIt) {
  EXPECT_TRUE(Window().Valid());
  lab::Image shot;
  EXPECT_TRUE(ShowFrame(shot));
  if (shot.width == 0) return;
  const int w = shot.width, h = shot.height;

  // Frames enough for the overlay to come to rest, then a map of another colour: the strip and the
  // compass, kept from the last UI frame, go over each new blit of the map.
  Host().RenderEvents(Window().id, 60);
  constexpr uint32_t kOtherMap = 0x5A4A8C;
  ComPtr<ID3D11Texture2D> other = SolidTexture(Host(), kOtherMap);
  Host().Api().setFrameTexture(Window().id, other.Get(), 0, 0, 1, 1);
  EXPECT_TRUE(FramesShow([&](const lab::Image&) { return ShareShowing(Window(), kOtherMap) >= 1.0; }));
  Host().RenderEvents(Window().id, 60);
  EXPECT_TRUE(ShotOfClient(Window(), shot));
  std::printf("  at rest over the second map:\n");
  CheckStripAndCompass(shot, kOtherMap);

  // A longer status line reaches the screen.
  const int ink = InkIn(shot, 6, h - 21, w - 60, h - 5).count;
  Host().Api().setStatusText(Window().id, u"Harrow Junction \u2014 12:04  zoom 500");
  EXPECT_TRUE(FramesShow([&](const lab::Image& s) { return InkIn(s, 6, h - 21, w - 60, h - 5).count > ink + 40; }));

  // The follow button's tooltip shows while the pointer rests on it, and goes with the pointer.
  MovePointerTo(w - 43, h - 11);
  EXPECT_TRUE(FramesShow([&](const lab::Image& s) { return PixelsOffTheMap(s, kOtherMap) > 100; }));
  MovePointerTo(w / 3, h / 3);
  EXPECT_TRUE(FramesShow([&](const lab::Image& s) { return PixelsOffTheMap(s, kOtherMap) == 0; }));

  // A click on the gear opens the settings popup, a click on the map closes it.
  ClickAt(w - 17, h - 11);
  EXPECT_TRUE(FramesShow([&](const lab::Image& s) { return PixelsOffTheMap(s, kOtherMap) > 400; }));
  ClickAt(w / 3, h / 3);
  EXPECT_TRUE(FramesShow([&](const lab::Image& s) { return PixelsOffTheMap(s, kOtherMap) == 0; }));

  // Back off the window, at rest, with the first map.
  const RECT outer = [] {
    RECT r{};
    GetWindowRect(Window().frame, &r);
    return r;
  }();
  lab::Pointer("mousemove " + std::to_string(outer.right + 40 < 1280 ? 1270 : 5) + " " +
               std::to_string(outer.bottom + 40 < 800 ? 790 : 5));
  Host().Api().setStatusText(Window().id, u"Ostvale \u2014 Map");
  EXPECT_TRUE(ShowFrame(shot));
}

TEST(OverlayScreen, TheEmDashAndBothSymbolsComeFromTheSystemFontsNotTheFallbackGlyph) {
  EXPECT_TRUE(Window().Valid());
  lab::Image shot;
  std::printf("  with the fonts:\n");
  EXPECT_TRUE(ShowFrame(shot));
  const Glyphs withFonts = Measure(shot);
  // An em dash is one bar across its cell; each symbol is a ring 9 or 10 pixels across, the "?" 5 by 8.
  EXPECT_TRUE(withFonts.dash.Width() >= 9 && withFonts.dash.Height() <= 3);
  EXPECT_TRUE(withFonts.follow.Width() >= 8 && withFonts.follow.Height() >= 8);
  EXPECT_TRUE(withFonts.gear.Width() >= 8 && withFonts.gear.Height() >= 8);

  // The same frame with the font files gone: the built-in font's "?" in all three places. The
  // historic-scripts font goes too, or the dash of the status line would come from it.
  const bool hidden = HideFont(L"segoeui", true) && HideFont(L"seguisym", true) && HideFont(L"seguihis", true);
  EXPECT_TRUE(hidden);
  RebuildOverlay();
  std::printf("  without them:\n");
  EXPECT_TRUE(ShowFrame(shot));
  const Glyphs fallback = Measure(shot);
  HideFont(L"segoeui", false);
  HideFont(L"seguisym", false);
  HideFont(L"seguihis", false);
  for (const Ink* ink : {&fallback.dash, &fallback.follow, &fallback.gear}) {
    EXPECT_TRUE(ink->Width() >= 3 && ink->Width() <= 7 && ink->Height() >= 6);
  }
  EXPECT_GT(fallback.dash.Height(), withFonts.dash.Height());
  EXPECT_LT(fallback.follow.Width(), withFonts.follow.Width());
  EXPECT_LT(fallback.gear.Width(), withFonts.gear.Width());

  // Back again once the files are.
  RebuildOverlay();
  std::printf("  with the fonts again:\n");
  EXPECT_TRUE(ShowFrame(shot));
  const Glyphs again = Measure(shot);
  EXPECT_EQ(again.dash.count, withFonts.dash.count);
  EXPECT_EQ(again.follow.count, withFonts.follow.count);
  EXPECT_EQ(again.gear.count, withFonts.gear.count);
}

}  // namespace
