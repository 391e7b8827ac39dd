// Status line and name lists: separators, cuts at the buffer limits, non-ASCII text and surrogates.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugin/name_list.h"
#include "plugin/orvik_api.h"
#include "plugin/text_utf8.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik {
namespace {

// Copies each entry up to its first zero byte, so a test can compare whole lists. The last byte of
// the entry must be zero: without it the read could run past the entry's end. Empty names stay in
// the result as empty strings.
std::vector<std::string> Names(const NameList& list) {
  std::vector<std::string> names;
  for (const NameEntry& entry : list) {
    EXPECT_EQ(entry.back(), '\0');
    names.emplace_back(entry.data());
  }
  return names;
}

// A line feed ends a name rather than parting two: "A\n" is one name, "A\n\n" is "A" and an empty
// one, and an empty text gives none. A carriage return is not a separator and stays in the name.
TEST(NameList, SplitsOnlyAtLineFeeds) {
  const struct {
    const char16_t* text;
    std::vector<std::string> names;
  } cases[] = {
      {u"A\n\nB", {"A", "", "B"}},
      {u"A\n", {"A"}},
      {u"\n", {""}},
      {u"\nA", {"", "A"}},
      {u"", {}},
      {u"A\r\nB", {"A\r", "B"}},
      {u"A\n\n", {"A", ""}},
      {u"Gare du Nord\nOstvale", {"Gare du Nord", "Ostvale"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(BuildNameList(c.text)), c.names) << "case " << (&c - cases);
}

// An entry keeps 127 bytes of text before its closing zero. The 127-byte name is kept whole and
// the 200-byte one loses its last 73, without spilling into a further entry.
TEST(NameList, LongNamesAreCutInsideTheirEntry) {
  std::u16string exact(127, u'a'), longer(200, u'b');
  std::u16string text = exact + u"\n" + longer;
  auto names = Names(BuildNameList(text.c_str()));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], std::string(127, 'a'));
  EXPECT_EQ(names[1], std::string(127, 'b'));
}

TEST(Utf8, CutsAfterTheLastWholeCharacter) {
  // 126 ASCII bytes then "é" (2 bytes) does not fit 127: the é is left out entirely.
  std::u16string text = std::u16string(126, u'x') + u"\u00e9";
  auto names = Names(BuildNameList(text.c_str()));
  EXPECT_EQ(names[0], std::string(126, 'x'));
  // A 4-byte character at the edge: 124 + 4 = 128 > 127, so it is dropped; 123 + 4 fits.
  std::u16string astral = std::u16string(124, u'y') + u"\U0001F682";
  EXPECT_EQ(Names(BuildNameList(astral.c_str()))[0], std::string(124, 'y'));
  std::u16string fits = std::u16string(123, u'y') + u"\U0001F682";
  EXPECT_EQ(Names(BuildNameList(fits.c_str()))[0], std::string(123, 'y') + "\xF0\x9F\x9A\x82");
}

// A surrogate without its partner becomes U+FFFD (EF BF BD) and uses up one unit only, so the
// letter after it is still converted.
TEST(Utf8, EncodesEveryRangeAndReplacesLoneSurrogates) {
  const struct {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"A", "A"},
      {u"\u00e9", "\xC3\xA9"},
      {u"\u2014", "\xE2\x80\x94"},
      {u"\U0001F682", "\xF0\x9F\x9A\x82"},
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
      {std::u16string(1, char16_t(0xDC00)) + u"a",
       "\xEF\xBF\xBD"
       "a"},
      {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    char out[16] = {};
    // The limit passed is 15, one less than the buffer. The result is compared by the returned
    // byte count, not by a terminator.
    size_t n = Utf16ToUtf8(c.in.data(), c.in.size(), out, sizeof out - 1);
    EXPECT_EQ(std::string(out, n), c.out);
  }
}

class StatusText : public ::testing::Test {
 protected:
  std::string Status() {
    WindowStatePtr state = Registry().Find(id_);
    // The lock is held until the returned string has been built from the buffer.
    auto text = state->statusText.Lock();
    EXPECT_EQ(text->back(), '\0');
    return text->data();
  }
  // Declared before the id because members are initialised in order: the executable folder must be
  // set before the window is created. TearDown destroys the window before the folder is removed.
  testing::GameFolder folder_;
  int32_t id_ = ORVIK_CreateWindow(u"Map", 800, 600);
  void TearDown() override { ORVIK_DestroyWindow(id_); }
};

TEST_F(StatusText, StartsWithTheMapTitleAndTakesNewText) {
  EXPECT_EQ(Status(), "Ostvale \xE2\x80\x94 Map");
  ORVIK_SetStatusText(id_, u"12:04  zoom 500");
  EXPECT_EQ(Status(), "12:04  zoom 500");
  // Null leaves the current text in place, while an empty string clears it.
  ORVIK_SetStatusText(id_, nullptr);
  EXPECT_EQ(Status(), "12:04  zoom 500");
  ORVIK_SetStatusText(id_, u"");
  EXPECT_EQ(Status(), "");
}

// The text holds up to 255 bytes. 254 + 3 = 257 does not fit, so the dash is dropped whole and 254
// bytes remain; one-byte characters fill all 255.
TEST_F(StatusText, FitsExactly254BytesAndCutsLongerCleanly) {
  std::u16string exact = std::u16string(252, u's') + u"\u00e9";  // 254 bytes
  ORVIK_SetStatusText(id_, exact.c_str());
  EXPECT_EQ(Status(), std::string(252, 's') + "\xC3\xA9");
  std::u16string over = std::u16string(254, u's') + u"\u2014";  // the dash needs 3 more bytes
  ORVIK_SetStatusText(id_, over.c_str());
  EXPECT_EQ(Status(), std::string(254, 's'));
  std::u16string huge(10000, u'z');
  ORVIK_SetStatusText(id_, huge.c_str());
  EXPECT_EQ(Status(), std::string(255, 'z'));
}

TEST_F(StatusText, ListsReplaceWholeAndIgnoreNull) {
  ORVIK_SetLocationList(id_, u"A\nB\nC");
  ORVIK_SetLocoList(id_, u"Loco 1");
  WindowStatePtr state = Registry().Find(id_);
  EXPECT_EQ(Names(state->locationNames.Lock()->names), (std::vector<std::string>{"A", "B", "C"}));
  // Null keeps the three names; the empty text after it empties this list and leaves the other one
  // alone.
  ORVIK_SetLocationList(id_, nullptr);
  EXPECT_EQ(state->locationNames.Lock()->names.size(), 3u);
  ORVIK_SetLocationList(id_, u"");
  EXPECT_TRUE(state->locationNames.Lock()->names.empty());
  EXPECT_EQ(Names(state->locoNames.Lock()->names), (std::vector<std::string>{"Loco 1"}));
}

// Each list counts the calls that set it on its window, the first being 1; a pick carries the count.
TEST_F(StatusText, EachListCountsItsOwnSetsOnItsOwnWindow) {
  WindowStatePtr state = Registry().Find(id_);
  const auto revisions = [](WindowState& s) {
    return std::make_pair(s.locoNames.Lock()->revision, s.locationNames.Lock()->revision);
  };
  EXPECT_EQ(revisions(*state), std::make_pair(0u, 0u)) << "nothing set yet";
  ORVIK_SetLocationList(id_, u"A\nB");
  EXPECT_EQ(revisions(*state), std::make_pair(0u, 1u));
  ORVIK_SetLocationList(id_, u"A\nB");  // the same names again are a new list all the same
  ORVIK_SetLocationList(id_, u"");
  ORVIK_SetLocoList(id_, u"Loco 1");
  // The location list was set three times: first, with the same names, and with an empty text.
  EXPECT_EQ(revisions(*state), std::make_pair(1u, 3u));
  ORVIK_SetLocationList(id_, nullptr);  // sets nothing
  ORVIK_SetLocoList(id_ + 1000, u"Loco 2");
  EXPECT_EQ(revisions(*state), std::make_pair(1u, 3u));

  const int32_t other = ORVIK_CreateWindow(u"Second map", 320, 200);
  ASSERT_NE(other, 0);
  ORVIK_SetLocoList(other, u"Loco 9");
  EXPECT_EQ(revisions(*Registry().Find(other)), std::make_pair(1u, 0u));
  EXPECT_EQ(revisions(*state), std::make_pair(1u, 3u));
  ORVIK_DestroyWindow(other);

  // The count wraps where a float stops holding every whole number.
  state->locationNames.Lock()->revision = kListRevisionModulus - 2;
  // The modulus is 16777216: from 16777214 one set gives 16777215, the next wraps to 0, the value
  // a list also has before its first set, and the one after gives 1.
  ORVIK_SetLocationList(id_, u"C");
  EXPECT_EQ(revisions(*state).second, 16777215u);
  ORVIK_SetLocationList(id_, u"D");
  EXPECT_EQ(revisions(*state).second, 0u);
  ORVIK_SetLocationList(id_, u"E");
  EXPECT_EQ(revisions(*state).second, 1u);
}

}  // namespace
}  // namespace orvik
