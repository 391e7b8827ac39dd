// The hotkey lines' parser as a table (valid, case, spaces, junk, duplicates, empty) and the text the
// menu shows for a combination; the opacity rule the window follows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plugin/hotkeys.h"
#include "plugin/see_through.h"

namespace orvik {
namespace {

TEST(HotkeyParser, ReadsModifiersAndOneKeyInAnyCaseAndRefusesEverythingElse) {
  constexpr uint32_t C = kModControl, A = kModAlt, S = kModShift, W = kModWin;
  const struct {
    const char* text;
    std::optional<Hotkey> hotkey;
  } cases[] = {
      {"Ctrl+Shift+F8", Hotkey{C | S, 0x77}},
      {"ctrl+shift+f8", Hotkey{C | S, 0x77}},
      {"  Shift + Ctrl +F8 ", Hotkey{C | S, 0x77}},
      {"Control+Alt+Home", Hotkey{C | A, 0x24}},
      {"Win+Num5", Hotkey{W, 0x65}},
      {"Alt+F24", Hotkey{A, 0x87}},
      {"Alt+F1", Hotkey{A, 0x70}},
      {"Ctrl+m", Hotkey{C, 'M'}},
      {"Ctrl+7", Hotkey{C, '7'}},
      {"Ctrl+pgdn", Hotkey{C, 0x22}},
      {"F9", Hotkey{0, 0x78}},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"Ctrl", std::nullopt},
      {"Ctrl+Shift", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"+F8", std::nullopt},
      {"Ctrl++F8", std::nullopt},
      {"Ctrl+Ctrl+F8", std::nullopt},
      {"Ctrl+Control+F8", std::nullopt},
      {"Ctrl+A+B", std::nullopt},
      {"F8+Ctrl", std::nullopt},
      {"Alt+F0", std::nullopt},
      {"Alt+F25", std::nullopt},
      {"Alt+F08", std::nullopt},
      {"Alt+Num10", std::nullopt},
      {"Ctrl+Shift+F8x", std::nullopt},
      {"Ctrl-Shift-F8", std::nullopt},
      {"Ctrl+\xC3\x84", std::nullopt},
      {"Hyper+F8", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Hotkey> parsed = ParseHotkey(c.text);
    ASSERT_EQ(parsed.has_value(), c.hotkey.has_value()) << "\"" << c.text << "\"";
    if (parsed) {
      EXPECT_EQ(parsed->modifiers, c.hotkey->modifiers) << c.text;
      EXPECT_EQ(parsed->key, c.hotkey->key) << c.text;
    }
  }
}

// What the menu shows reads back as the same combination, modifiers in one order whatever the line had.
TEST(HotkeyParser, TheMenusTextReadsBackAsTheSameCombination) {
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"shift+ctrl+f8", "Ctrl+Shift+F8"},
      {"win+alt+num0", "Alt+Win+Num0"},
      {"Control+del", "Ctrl+Delete"},
      {"alt+pgup", "Alt+PageUp"},
      {"ctrl+q", "Ctrl+Q"},
      {"Ctrl+Alt+Shift+Win+Esc", "Ctrl+Alt+Shift+Win+Escape"},
  };
  for (const auto& c : cases) {
    const std::optional<Hotkey> parsed = ParseHotkey(c.line);
    ASSERT_TRUE(parsed) << c.line;
    EXPECT_EQ(HotkeyText(*parsed), c.shown);
    EXPECT_EQ(ParseHotkey(HotkeyText(*parsed)), parsed) << c.line;
  }
}

TEST(SeeThrough, OpacityOutsideTwentyToAHundredIsFullAndOnlySeeThroughOrClickThroughLayers) {
  const struct {
    int32_t percent;
    int32_t usable;
    uint8_t alpha;
  } cases[] = {{100, 100, 255}, {80, 80, 204}, {60, 60, 153},   {40, 40, 102},   {20, 20, 51},         {55, 55, 140},
               {19, 100, 255},  {0, 100, 255}, {-40, 100, 255}, {101, 100, 255}, {INT32_MIN, 100, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(UsableOpacity(c.percent), c.usable) << c.percent;
    EXPECT_EQ(LayeredAlpha(c.percent), c.alpha) << c.percent;
  }
  EXPECT_FALSE(NeedsLayering(100, false));
  EXPECT_FALSE(NeedsLayering(7, false));  // no usable opacity: full, as if none were set
  EXPECT_TRUE(NeedsLayering(100, true));
  EXPECT_TRUE(NeedsLayering(80, false));
}

}  // namespace
}  // namespace orvik
