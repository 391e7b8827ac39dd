// Names in every European script on the X screen: each status line is compared, pixel by pixel, with
// the same number of "?" drawn in its place, which is what the fallback glyph would show. A name of
// characters no font has must match that twin exactly, so a difference means the glyphs were drawn.
#include <cstdio>
#include <string>

#include "compositor_fixture.h"

namespace {

using namespace fixture;

constexpr uint32_t kMap = 0x3C6E46;

const PluginWindow& Window() {
  static PluginWindow window = [] {
    ForgetSavedPlacement();
    PluginWindow w = OpenWindow(Host().Api(), L"names on screen", 480, 360, OpenUntil::SizeReported);
    // Keep the real pointer off the window, so that nothing shows hovered.
    RECT outer{};
    GetWindowRect(w.frame, &outer);
    lab::Pointer(outer.right + 40 < 1280 ? "mousemove 1270 790" : "mousemove 5 5");
    return w;
  }();
  return window;
}

// The text's pixels of the status line (white on the strip's dark grey), as a mask.
struct Ink {
  std::string mask;
  int count = 0;
};
Ink StatusInk(const lab::Image& shot) {
  Ink ink;
  for (int y = shot.height - 21; y < shot.height - 3; ++y) {
    for (int x = 4; x < shot.width - 58; ++x) {
      const uint32_t c = shot.At(x, y);
      const bool on = ((c >> 16) & 0xFF) >= 90 && ((c >> 8) & 0xFF) >= 90 && (c & 0xFF) >= 90;
      ink.mask += on ? '#' : '.';
      ink.count += on;
    }
  }
  return ink;
}

// Takes the window's strip once two frames in a row show the same.
bool ShotOfStatus(const PluginWindow& window, Ink& ink) {
  static ComPtr<ID3D11Texture2D> map = SolidTexture(Host(), kMap);
  Host().Api().setFrameTexture(window.id, map.Get(), 0, 0, 1, 1);
  Ink last;
  for (int attempt = 0; attempt < 30; ++attempt) {
    Host().RenderEvents(window.id, 2);
    lab::PumpMessages(60);
    lab::Image shot;
    if (!ShotOfClient(window, shot) || shot.width == 0) continue;
    ink = StatusInk(shot);
    if (attempt > 0 && ink.mask == last.mask) return true;
    last = ink;
  }
  return false;
}

// Sets the status line, then takes the strip.
bool ShowStatus(const std::u16string& text, Ink& ink, const PluginWindow& window = Window()) {
  Host().Api().setStatusText(window.id, text.c_str());
  return ShotOfStatus(window, ink);
}

// Where two masks differ, as a share of the name's and the twin's ink together.
double Difference(const Ink& a, const Ink& b) {
  int differing = 0;
  for (size_t i = 0; i < a.mask.size() && i < b.mask.size(); ++i) differing += a.mask[i] != b.mask[i];
  const int ink = a.count + b.count;
  return ink > 0 ? double(differing) / ink : 0.0;
}

// The name against its "?" twin: the share of their ink that differs (0: the fallback showed); -1
// when the strips were not shown or the twin drew no ink, as two empty strips match without a glyph.
double AgainstFallback(const char* script, const std::u16string& name) {
  Ink drawn, twin;
  const bool shown = ShowStatus(name, drawn) && ShowStatus(std::u16string(name.size(), u'?'), twin);
  const double difference = shown && twin.count > 0 ? Difference(drawn, twin) : -1.0;
  std::printf("  %-26s %4d ink pixels, twin %4d, %3.0f%% differ\n", script, drawn.count, twin.count, difference * 100);
  return difference;
}

struct Name {
  const char* script;
  std::u16string text;
};
// From the UI font (the alphabets at once, Georgian and Armenian when they come) and, for the
// Glagolitic, from the historic-scripts font.
const Name kNames[] = {
    {"Latin Extended-A", u"Łódź"}, {"Latin-1", u"Ærøskøbing"},         {"Greek", u"Θεσσαλονίκη"},
    {"Cyrillic", u"Новосибирск"},  {"Latin Extended-B", u"Timișoara"}, {"Georgian", u"თბილისი"},
    {"Armenian", u"Գյումրի"},      {"Glagolitic", u"Ⰱⰰⱎⰽⰰ"},
};

TEST(OverlayScriptsScreen, ANameOfCharactersNoFontHasShowsExactlyTheFallbackTwin) {
  EXPECT_TRUE(Window().Valid());
  EXPECT_EQ(AgainstFallback("CJK", u"東京東京"), 0.0);
  EXPECT_EQ(AgainstFallback("unassigned Greek", u"\u0378\u0379"), 0.0);
}

TEST(OverlayScriptsScreen, NamesInEveryEuropeanScriptAreDrawnNotTheFallbackGlyph) {
  EXPECT_TRUE(Window().Valid());
  for (const Name& name : kNames) {
    const double difference = AgainstFallback(name.script, name.text);
    if (!(difference > 0.3)) std::printf("  FAILED for %s\n", name.script);
    EXPECT_GT(difference, 0.3);
  }
}

// A text with new characters builds the atlas anew, which moves every glyph in it: unless the
// texture went up again, the old characters would be drawn from the wrong places.
TEST(OverlayScriptsScreen, TextDrawnBeforeANewBuildLooksTheSameAfterIt) {
  EXPECT_TRUE(Window().Valid());
  RebuildOverlay();
  const std::u16string plain = u"Ostvale \u2014 Map 12:04";
  Ink before, after, georgian;
  EXPECT_TRUE(ShowStatus(plain, before));
  EXPECT_TRUE(ShowStatus(u"ქუთაისი", georgian));  // new characters: a build
  EXPECT_TRUE(ShowStatus(plain, after));
  EXPECT_GT(before.count, 100);
  EXPECT_EQ(Difference(before, after), 0.0);
}

// All windows draw from one atlas: a build that another window's text asked for moves this window's
// glyphs as well, and its next frame must find them in the texture uploaded anew.
TEST(OverlayScriptsScreen, ABuildAskedForByAnotherWindowsTextLeavesThisWindowsTextAsItWas) {
  EXPECT_TRUE(Window().Valid());
  const PluginWindow other = OpenWindowBeside(Host(), Window(), L"names on screen, second window", 360, 240);
  EXPECT_TRUE(other.Valid());
  const std::u16string plain = u"Ostvale \u2014 Map 12:04";
  Ink before, after, armenian, twin;
  EXPECT_TRUE(ShowStatus(plain, before));
  EXPECT_TRUE(ShowStatus(u"Երևան", armenian, other));  // new characters: a build, in the other window's frame
  EXPECT_TRUE(ShotOfStatus(Window(), after));
  EXPECT_GT(before.count, 100);
  EXPECT_EQ(Difference(before, after), 0.0);
  EXPECT_TRUE(ShowStatus(u"?????", twin, other));
  EXPECT_GT(Difference(armenian, twin), 0.3);
  Host().Api().destroyWindow(other.id);
}

// With the historic-scripts font gone, only its names fall back; the UI font's still draw.
TEST(OverlayScriptsScreen, AMissingFontFileTakesOnlyItsOwnCharacters) {
  EXPECT_TRUE(Window().Valid());
  EXPECT_TRUE(HideFont(L"seguihis", true));
  RebuildOverlay();
  EXPECT_EQ(AgainstFallback("Glagolitic, no font", u"Ⰱⰰⱎⰽⰰ"), 0.0);
  EXPECT_GT(AgainstFallback("Georgian", u"თბილისი"), 0.3);
  EXPECT_GT(AgainstFallback("Cyrillic", u"Новосибирск"), 0.3);
  EXPECT_TRUE(HideFont(L"seguihis", false));
  RebuildOverlay();
  EXPECT_GT(AgainstFallback("Glagolitic, font back", u"Ⰱⰰⱎⰽⰰ"), 0.3);
}

}  // namespace
