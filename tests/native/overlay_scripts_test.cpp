// Names in every European script: the alphabets merged when the overlay is built, other characters
// merged from the first font file that has them once a text brings them, the fallback glyph for what
// no file has, and no atlas build or heap use in steady frames. Glyphs are looked up in the atlas,
// texts read back from the draw lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "counted_heap.h"
#include "overlay/font_file.h"
#include "overlay_harness.h"
#include "plugin/orvik_api.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik::testing {
namespace {

// The lab's stand-in for the historic-scripts system font: FreeSerif has the Glagolitic that the
// stand-in UI font, DejaVu Sans, lacks.
constexpr const char* kHistoricFont = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";
constexpr const char* kMissing = "/nonexistent/font.ttf";

struct Name {
  const char* script;
  const char* text;
};
// Drawn from the alphabets merged when the overlay is built.
const Name kAlphabetNames[] = {
    {"Latin Extended-A", "Łódź"}, {"Latin-1", "Ærøskøbing"},         {"Greek", "Θεσσαλονίκη"},
    {"Cyrillic", "Новосибирск"},  {"Latin Extended-B", "Timișoara"},
};
// Merged when a text brings them: from the UI font, then (Glagolitic) from the next file.
const Name kOnDemandNames[] = {
    {"Georgian", "თბილისი"},
    {"Armenian", "Գյումրի"},
    {"Latin Extended Additional", "Hạ Long"},
    {"Glagolitic", "Ⰱⰰⱎⰽⰰ"},
};

std::vector<unsigned> Codepoints(const char* text) {
  std::vector<unsigned> codepoints;
  const char* end = text + std::strlen(text);
  while (text < end) {
    unsigned c = 0;
    text += ImTextCharFromUtf8(&c, text, end);
    codepoints.push_back(c);
  }
  return codepoints;
}

ImFont& Font() { return *SharedFonts().Fonts[0]; }
bool InAtlas(unsigned c) { return Font().FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr; }
bool AllInAtlas(const char* text) {
  for (unsigned c : Codepoints(text)) {
    if (!InAtlas(c)) return false;
  }
  return true;
}

// The text as the fallback glyph shows it: every character the atlas lacks becomes "?".
std::string AsFallback(const char* text, bool (*has)(unsigned)) {
  std::string shown;
  for (unsigned c : Codepoints(text)) shown += has(c) ? Utf8(c) : "?";
  return shown;
}

// The status line as drawn: the toolbar's text left of the follow button.
std::string StatusShown(Window& w) {
  if (Toolbar() == nullptr) return "(no toolbar)";
  const float h = static_cast<float>(w.height());
  return DrawnText(*Toolbar()->DrawList).Text(ImRect(0, h - 22, static_cast<float>(w.width()) - 54, h));
}

// UI font DejaVu Sans, symbols from it too, the historic font searched next.
class ScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FontFile::Load(kHistoricFont)) << kHistoricFont << " is missing: the lab lacks fonts-freefont-ttf";
    Init(kTestFont, {kHistoricFont});
  }
  void TearDown() override {
    ShutdownOverlay();
    overlay_backend::SetFontPaths(nullptr, nullptr);
    overlay_backend::SetOtherFontPaths({});
  }
  static void Init(const char* ui, std::vector<std::string> others) {
    overlay_backend::SetFontPaths(ui, kTestFont);
    overlay_backend::SetOtherFontPaths(std::move(others));
    InitOverlay(nullptr, nullptr);
  }
};

TEST_F(ScriptsTest, AlphabetsAreMergedFromTheUiFontWhenTheOverlayIsBuilt) {
  const FontFile ui = FontFile::Load(kTestFont);
  ASSERT_TRUE(ui);
  const struct {
    unsigned first, last;
  } blocks[] = {{0x0100, 0x017F}, {0x0180, 0x024F}, {0x0370, 0x03FF}, {0x0400, 0x04FF}};
  int merged = 0;
  for (const auto& block : blocks) {
    for (unsigned c = block.first; c <= block.last; ++c) {
      EXPECT_EQ(InAtlas(c), ui.Has(c)) << std::hex << c;
      merged += InAtlas(c);
    }
  }
  EXPECT_GT(merged, 700);
  // Beyond the alphabets, nothing until a text brings it.
  for (unsigned c : {0x10D0u, 0x0531u, 0x1EA1u, 0x0500u, 0x2C01u}) EXPECT_FALSE(InAtlas(c)) << std::hex << c;
  EXPECT_EQ(Font().FontSize, 13.0f);
  EXPECT_EQ(Font().FallbackChar, '?');
  EXPECT_EQ(SharedFonts().ConfigData.Size, 0) << "the font files' bytes are kept after the build";

  Window w;
  for (const Name& name : kAlphabetNames) {
    w.SetStatus(name.text);
    w.Frame();
    EXPECT_EQ(StatusShown(w), name.text) << name.script;
  }
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 0) << "the alphabets needed no new build";
}

TEST_F(ScriptsTest, ANewCharacterIsMergedBeforeTheFrameThatFirstShowsIt) {
  Window w;
  w.Frame();
  for (const Name& name : kOnDemandNames) {
    ASSERT_FALSE(AllInAtlas(name.text)) << name.script;
    const int reloads = overlay_backend::FontTextureReloads();
    w.SetStatus(name.text);
    w.Frame();
    EXPECT_EQ(StatusShown(w), name.text) << name.script;
    EXPECT_TRUE(AllInAtlas(name.text)) << name.script;
    EXPECT_EQ(overlay_backend::FontTextureReloads(), reloads + 1) << name.script;
  }
  // What the earlier builds merged stays in, and the alphabets with it.
  for (const Name& name : kOnDemandNames) EXPECT_TRUE(AllInAtlas(name.text)) << name.script;
  for (const Name& name : kAlphabetNames) EXPECT_TRUE(AllInAtlas(name.text)) << name.script;
  EXPECT_EQ(Font().FallbackChar, '?');

  // Texts of known characters, again and again: no further build.
  const int reloads = overlay_backend::FontTextureReloads();
  for (int i = 0; i < 20; ++i) {
    w.SetStatus(kOnDemandNames[i % 4].text);
    w.Frame();
  }
  EXPECT_EQ(overlay_backend::FontTextureReloads(), reloads);
}

TEST_F(ScriptsTest, NamesOfTheListsBringTheirCharactersIntoTheMenus) {
  Window w;
  w.state().cartwellInstalled.store(true);
  w.SetLocations(u"Łódź\nГюмри\nთბილისი");
  w.SetLocos(u"Ⰱⰰⱎⰽⰰ 1\nΘεσσαλονίκη Express");
  w.Frame();
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 1) << "both lists in one build";
  EXPECT_TRUE(AllInAtlas("თბილისიⰁⰰⱎⰽ"));

  OpenSettings(w);
  ASSERT_TRUE(HoverItem(w, Popup(0), "Cartwell"));
  ASSERT_TRUE(HoverItem(w, Popup(1), "Jump to location"));
  EXPECT_EQ(Lines(Popup(2)), (std::vector<std::string>{"Łódź", "Гюмри", "თბილისი"}));
  CloseSettings(w);

  OpenSettings(w);
  ASSERT_TRUE(HoverItem(w, Popup(0), "Cartwell"));
  ASSERT_TRUE(HoverItem(w, Popup(1), "Follow"));
  const std::vector<std::string> follow = Lines(Popup(2));
  ASSERT_GE(follow.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(follow.end() - 2, follow.end()),
            (std::vector<std::string>{"Ⰱⰰⱎⰽⰰ 1", "Θεσσαλονίκη Express"}));
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 1);
}

// A status line set every frame is looked over alone: the lists and their locks stay the game's.
TEST_F(ScriptsTest, ANewStatusLineLeavesTheListsAndTheirLocksAlone) {
  Window w;
  w.SetLocations(u"Łódź\nთბილისი");
  w.Frame();
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    auto names = w.state().locationNames.Lock();
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  auto frames = std::async(std::launch::async, [&] {
    for (int i = 0; i < 10; ++i) {
      w.SetStatus(i % 2 == 0 ? "12:04" : "Գյումրի");
      w.Frame();
    }
  });
  const bool done = frames.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  holder.join();
  frames.wait();
  EXPECT_TRUE(done) << "a frame waited for the location list's lock";
  EXPECT_EQ(StatusShown(w), "Գյումրի");
}

TEST_F(ScriptsTest, WhatNoFileHasShowsTheFallbackAndAsksForNoBuild) {
  const struct {
    const char* what;
    const char* text;
    int builds;
  } cases[] = {
      {"unassigned Greek", "Α\u0378Ω", 0},
      {"CJK", "東京", 0},
      {"beyond 16 bits", "Zug \U0001F682", 0},  // the atlas holds none of these, asks for none
      {"replacement character",
       "a\xEF\xBF\xBD"
       "b",
       0},
      {"undecodable bytes",
       "a\xC3"
       "b\xFF",
       0},
  };
  Window w;
  for (const auto& c : cases) {
    const int reloads = overlay_backend::FontTextureReloads();
    for (int i = 0; i < 5; ++i) {
      w.SetStatus(c.text);
      w.Frame();
    }
    EXPECT_EQ(overlay_backend::FontTextureReloads() - reloads, c.builds) << c.what;
    EXPECT_EQ(Font().FallbackChar, '?') << c.what;
  }
  w.SetStatus("Α\u0378Ω 東京");
  w.Frame();
  EXPECT_EQ(StatusShown(w), "Α?Ω ??");
}

std::size_t FontFileReads() { return Overlay().Lock()->fontBuilder->FileReads(); }

// A clock in the status line beside a name that no font has, new characters every second: the first
// appearance reads the files' character maps once; after it no file is read, no atlas built and no
// texture uploaded. A character a file has then costs one build and one upload, reading only the
// files that give glyphs.
TEST_F(ScriptsTest, AStatusLineOfCharactersNoFontHasCostsNothingAfterItsFirstAppearance) {
  Window w;
  w.SetStatus("Ostvale 12:00:00");
  w.Frame();
  const int uploads = overlay_backend::FontUploads();
  const std::size_t reads = FontFileReads();
  auto second = [&](int i) {
    // Two ideographs of their own each second, none of them in either file.
    const std::string ideographs =
        Utf8(0x4E00u + 2u * static_cast<unsigned>(i)) + Utf8(0x4E01u + 2u * static_cast<unsigned>(i));
    char line[64];
    std::snprintf(line, sizeof line, "%s 12:%02d:%02d", ideographs.c_str(), i / 60, i % 60);
    w.SetStatus(line);
    w.Frame();
  };
  second(0);
  EXPECT_EQ(FontFileReads() - reads, 1u) << "the historic font's map, read for the first ideograph";
  for (int i = 1; i < 120; ++i) second(i);
  EXPECT_EQ(FontFileReads() - reads, 1u);
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 0);
  EXPECT_EQ(overlay_backend::FontUploads(), uploads);
  EXPECT_EQ(StatusShown(w), "?? 12:01:59");

  w.SetStatus("Ⰱⰰⱎⰽⰰ 12:02:00");
  w.Frame();
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 1);
  EXPECT_EQ(overlay_backend::FontUploads(), uploads + 1);
  EXPECT_EQ(FontFileReads() - reads, 4u) << "the build reads the UI, symbol and historic fonts once each";
  w.SetStatus("თბილისი 12:02:01");
  w.Frame();
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 2);
  EXPECT_EQ(FontFileReads() - reads, 7u);
  for (int i = 0; i < 120; ++i) second(i);
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 2);
  EXPECT_EQ(FontFileReads() - reads, 7u);
  EXPECT_EQ(StatusShown(w), "?? 12:01:59");
}

// A file that is missing, or no font, adds nothing, and the other files still give theirs.
TEST_F(ScriptsTest, MissingOrBrokenFilesChangeNothingElse) {
  const std::string broken = ::testing::TempDir() + "orvik-broken.ttf";
  {
    std::ofstream out(broken, std::ios::binary);
    out << std::string(4096, 'x');
  }
  const struct {
    const char* what;
    const char* ui;
    std::vector<std::string> others;
    bool (*has)(unsigned);
  } cases[] = {
      {"no historic font", kTestFont, {kMissing}, [](unsigned c) { return c < 0x2C00 || c > 0x2C5F; }},
      {"broken historic font", kTestFont, {broken}, [](unsigned c) { return c < 0x2C00 || c > 0x2C5F; }},
      // The historic font has the alphabets, Armenian and Georgian as well: they come from it instead.
      {"no ui font", kMissing, {kHistoricFont}, [](unsigned) { return true; }},
      {"broken ui font", broken.c_str(), {kMissing, kHistoricFont}, [](unsigned) { return true; }},
      {"no font at all", kMissing, {kMissing}, [](unsigned c) { return c < 0x100 || c == ' '; }},
  };
  for (const auto& c : cases) {
    ShutdownOverlay();
    Init(c.ui, c.others);
    Window w;
    std::vector<Name> names(std::begin(kAlphabetNames), std::end(kAlphabetNames));
    names.insert(names.end(), std::begin(kOnDemandNames), std::end(kOnDemandNames));
    for (const Name& name : names) {
      w.SetStatus(name.text);
      w.Frame();
      EXPECT_EQ(StatusShown(w), AsFallback(name.text, c.has)) << c.what << ": " << name.script;
    }
    // The toolbar's symbols come from their own file whatever the others do.
    EXPECT_TRUE(InAtlas(0x2699) && InAtlas(0x25CE)) << c.what;
    EXPECT_EQ(Font().FallbackChar, '?') << c.what;
  }
  std::remove(broken.c_str());
}

TEST_F(ScriptsTest, TwoWindowsShareWhatEitherBrought) {
  Window a(800, 600);
  Window b(640, 480);
  a.SetStatus("Գյումրի");
  b.SetStatus("თბილისი");
  a.Frame();
  b.Frame();
  a.Frame();
  EXPECT_EQ(StatusShown(a), "Գյումրի");
  b.Frame();
  EXPECT_EQ(StatusShown(b), "თბილისი");
  EXPECT_EQ(overlay_backend::FontTextureReloads(), 2);
}

// A new overlay (the device bound again) starts from the alphabets and looks every window's texts over
// once, unchanged texts too.
TEST_F(ScriptsTest, ANewOverlayMergesTheCharactersOfTextsSetBeforeIt) {
  Window w;
  w.SetStatus("Ⰱⰰⱎⰽⰰ");
  w.Frame();
  ASSERT_TRUE(AllInAtlas("Ⰱⰰⱎⰽⰰ"));

  ShutdownOverlay();
  Init(kTestFont, {kHistoricFont});
  EXPECT_FALSE(AllInAtlas("Ⰱⰰⱎⰽⰰ"));
  w.Frame();
  EXPECT_EQ(StatusShown(w), "Ⰱⰰⱎⰽⰰ");
}

// The game's setters move the revision that the overlay looks for.
TEST_F(ScriptsTest, TextsSetThroughTheExportsAreLookedOver) {
  GameFolder folder;
  const int32_t id = ORVIK_CreateWindow(u"Map", 800, 600);
  ASSERT_NE(id, 0);
  WindowStatePtr state = Registry().Find(id);
  RunOverlayFrame(*state, 800, 600);
  const struct {
    const char* what;
    void (*set)(int32_t);
    const char* brought;
  } setters[] = {
      {"status line", [](int32_t window) { ORVIK_SetStatusText(window, u"Գյումրի"); }, "Գյումրի"},
      {"locations", [](int32_t window) { ORVIK_SetLocationList(window, u"A\nთბილისი"); }, "თბილისი"},
      {"locos", [](int32_t window) { ORVIK_SetLocoList(window, u"Ⰱⰰⱎⰽⰰ"); }, "Ⰱⰰⱎⰽⰰ"},
  };
  for (const auto& s : setters) {
    s.set(id);
    RunOverlayFrame(*state, 800, 600);
    EXPECT_TRUE(AllInAtlas(s.brought)) << s.what;
  }
  ORVIK_DestroyWindow(id);
}

// The builder on an atlas of its own, as the overlay holds it.
class FontBuilderTest : public ::testing::Test {
 protected:
  void Want(const char* text) { fonts.Want(text, text + std::strlen(text)); }
  ImFontAtlas atlas;
  OverlayFonts fonts{atlas, FontFiles{kTestFont, kTestFont, {kHistoricFont}}};
};

// The text of every test above is measured in the library's own pixel font: scale 1 must keep it so.
TEST_F(FontBuilderTest, AtScaleOneTheBuiltInFontIsTheLibrarysOwn) {
  ImFontAtlas plain;
  plain.AddFontDefault();
  plain.Build();
  const ImFont* library = plain.Fonts[0];
  const ImFont* ours = fonts.FontAt(1.0f);
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours, atlas.Fonts[0]);
  EXPECT_EQ(ours->FontSize, library->FontSize);
  EXPECT_EQ(ours->Ascent, library->Ascent);
  EXPECT_EQ(ours->Descent, library->Descent);
  for (unsigned c = 0x20; c < 0x100; ++c) {
    const ImFontGlyph* a = ours->FindGlyphNoFallback(static_cast<ImWchar>(c));
    const ImFontGlyph* b = library->FindGlyphNoFallback(static_cast<ImWchar>(c));
    ASSERT_EQ(a != nullptr, b != nullptr) << std::hex << c;
    if (a == nullptr) continue;
    EXPECT_TRUE(a->X0 == b->X0 && a->Y0 == b->Y0 && a->X1 == b->X1 && a->Y1 == b->Y1 && a->AdvanceX == b->AdvanceX)
        << std::hex << c;
  }
}

TEST_F(FontBuilderTest, AScaleIsBuiltOnceWithEveryCharacterAtItsSize) {
  Want("Ⰱⰰⱎⰽⰰ თბილისი");
  ASSERT_TRUE(fonts.RebuildIfWanted());
  fonts.WantScale(1.5f);
  EXPECT_EQ(fonts.FontAt(1.5f), nullptr) << "made by the next build";
  ASSERT_TRUE(fonts.RebuildIfWanted());
  const ImFont* one = fonts.FontAt(1.0f);
  const ImFont* big = fonts.FontAt(1.5f);
  ASSERT_TRUE(one != nullptr && big != nullptr);
  EXPECT_EQ(one, atlas.Fonts[0]);
  EXPECT_EQ(one->FontSize, 13.0f);
  EXPECT_EQ(big->FontSize, 20.0f) << "19.5 pixels, to the nearest whole one";
  float heightOne = 0.0f;
  float heightBig = 0.0f;
  for (unsigned c : Codepoints("AŁΘЖⰁთ—◎⚙")) {
    const ImFontGlyph* small = one->FindGlyphNoFallback(static_cast<ImWchar>(c));
    const ImFontGlyph* large = big->FindGlyphNoFallback(static_cast<ImWchar>(c));
    ASSERT_TRUE(small != nullptr && large != nullptr) << std::hex << c;
    heightOne += small->Y1 - small->Y0;
    heightBig += large->Y1 - large->Y0;
  }
  EXPECT_NEAR(heightBig / heightOne, 1.5f, 0.15f) << "drawn at the size, not stretched from another";
  EXPECT_GE(big->FindGlyphNoFallback(0x2699)->AdvanceX, 20.0f);

  // Asked again, or for nothing sensible: no build.
  for (float scale : {1.5f, 1.0f, 0.0f, -1.0f, std::nanf("")}) fonts.WantScale(scale);
  EXPECT_FALSE(fonts.RebuildIfWanted());

  // A character brought later reaches every size.
  Want("Գյումրի");
  ASSERT_TRUE(fonts.RebuildIfWanted());
  for (float scale : {1.0f, 1.5f}) {
    for (unsigned c : Codepoints("ԳյումրիⰁთ")) {
      EXPECT_NE(fonts.FontAt(scale)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << scale << " " << std::hex << c;
    }
  }
}

// Each file is asked for its characters once, a missing one too; a build reads only the files that
// give glyphs, and never one that cannot be read.
TEST(FontBuilderFiles, EachMapIsReadOnceAndABuildReadsOnlyWhatGivesGlyphs) {
  ImFontAtlas atlas;
  OverlayFonts fonts{atlas, FontFiles{kTestFont, kTestFont, {kMissing, kHistoricFont}}};
  const auto want = [&](const std::string& text) { fonts.Want(text.data(), text.data() + text.size()); };
  EXPECT_EQ(fonts.FileReads(), 2u) << "the UI and symbol fonts, for the first build";
  const struct {
    const char* what;
    std::string text;
    bool builds;
    std::size_t reads;  // in all, after the text
  } steps[] = {
      {"the first character no file has: every other file's map", "東", false, 4},
      {"more of them", "京都大阪名古屋", false, 4},
      {"the alphabets, in the atlas from the start", "Łódź Θεσσαλονίκη", false, 4},
      {"a character of the UI font", "Գյումրի", true, 6},
      {"a character of the historic font", "Ⰱⰰⱎⰽⰰ", true, 9},
      {"all of them again", "東Գ Ⰱ", false, 9},
  };
  for (const auto& step : steps) {
    want(step.text);
    EXPECT_EQ(fonts.RebuildIfWanted(), step.builds) << step.what;
    EXPECT_EQ(fonts.FileReads(), step.reads) << step.what;
  }
}

TEST(OverlayScriptsHeap, SteadyFramesAllocateNothingAndBuildNothing) {
  CountedHeap heap;
  ASSERT_TRUE(heap.CountsAKnownAllocation());
  overlay_backend::SetFontPaths(kTestFont, kTestFont);
  overlay_backend::SetOtherFontPaths({kHistoricFont});
  InitOverlay(nullptr, nullptr);
  {
    Window w;
    w.SetLocations(u"თბილისი\nⰁⰰⱎⰽⰰ\nЛьвів");
    // The game sets its status line every frame; after the first round, with characters already looked for.
    const char* lines[] = {"Գյումրի 12:04", "Łódź 12:05", "東京 12:06"};
    auto frames = [&](int count) {
      for (int i = 0; i < count; ++i) {
        w.SetStatus(lines[i % 3]);
        w.Frame();
      }
    };
    frames(30);
    const long before = heap.allocations();
    const int reloads = overlay_backend::FontTextureReloads();
    frames(120);
    EXPECT_EQ(heap.allocations() - before, 0);
    EXPECT_EQ(overlay_backend::FontTextureReloads(), reloads);
  }
  ShutdownOverlay();
  overlay_backend::SetFontPaths(nullptr, nullptr);
  overlay_backend::SetOtherFontPaths({});
  EXPECT_EQ(heap.live(), 0);
}

}  // namespace
}  // namespace orvik::testing
