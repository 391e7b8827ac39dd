// The settings file: the reader's conversions and tolerance, the writer's exact bytes, round trips,
// and the key list that the fuzz dictionary follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "orvik_api.h"
#include "settings.h"
#include "test_support.h"
#include "window_registry.h"
#include "window_state.h"

namespace orvik {
namespace {

// Reads `text` as the window thread reads its file.
struct Loaded {
  // `fmemopen` reads the string's own bytes, and the cast only drops const, since mode "r" never
  // writes to the buffer. The size is passed along, so a NUL inside `text` reaches the reader
  // instead of ending the input. The stream is closed before the constructor returns, so a
  // temporary string will do as the argument.
  explicit Loaded(const std::string& text) {
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    values = LoadSettingsStream(file);
    std::fclose(file);
  }
  SettingsValues values;
};

// Each row names all three fields, so a line must set its own key and leave the others alone. An
// untouched field shows as -1 for `windowX`, 0 for `windowWidth` and false for `alwaysOnTop`.
TEST(SettingsReader, ConvertsValuesAsTheRuntimeDoes) {
  // A plain C++ cast of NaN, an infinity or 1e20 to `int32_t` is undefined behaviour. The rows fix
  // one result for all of them, the smallest `int32_t`, so the reader has to handle these cases
  // before it casts.
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  // Numbers are cut towards zero, so -0.5 gives 0 and not the untouched -1. A flag is true for
  // anything that is not zero: NaN counts as true, while 1e-50 is too small for a float and counts
  // as false. A key has to start its line, match in case and stand right before '='. When a key
  // comes twice the later line wins, and "4=5" is read as 4 because the number ends at the second
  // '='.
  const struct {
    const char* text;
    int32_t windowX;
    int32_t windowWidth;
    bool alwaysOnTop;
  } cases[] = {
      {"windowX=12.9\n", 12, 0, false},
      {"windowX=-0.5\n", 0, 0, false},
      {"windowX=-12.9\n", -12, 0, false},
      {"windowWidth=1e20\n", -1, kMin, false},
      {"windowWidth=nan\n", -1, kMin, false},
      {"windowWidth=-inf\n", -1, kMin, false},
      {"windowWidth=2147483520\n", -1, 2147483520, false},
      {"windowWidth=0x10\n", -1, 16, false},
      {"windowWidth=  640\n", -1, 640, false},
      {"alwaysOnTop=2\n", -1, 0, true},
      {"alwaysOnTop=nan\n", -1, 0, true},
      {"alwaysOnTop=-0.0\n", -1, 0, false},
      {"alwaysOnTop=0.0\n", -1, 0, false},
      {"alwaysOnTop=abc\n", -1, 0, false},
      {"alwaysOnTop=\n", -1, 0, false},
      {"alwaysOnTop=1e-50\n", -1, 0, false},
      {"alwaysOnTop=1e300\n", -1, 0, true},
      {"windowX = 5\n", -1, 0, false},
      {"WindowX=5\n", -1, 0, false},
      {"  windowX=5\n", -1, 0, false},
      {"windowX=5\nwindowX=7\n", 7, 0, false},
      {"windowX\n=5\n", -1, 0, false},
      {"garbage\n\xff\xfe\x01=2\nwindowX=3", 3, 0, false},
      {"windowX=4=5\n", 4, 0, false},
  };
  for (const auto& c : cases) {
    Loaded loaded(c.text);
    EXPECT_EQ(loaded.values.windowX, c.windowX) << c.text;
    EXPECT_EQ(loaded.values.windowWidth, c.windowWidth) << c.text;
    EXPECT_EQ(loaded.values.alwaysOnTop, c.alwaysOnTop) << c.text;
  }
}

// The initial values are 0 for the rotation and 500 for the zoom. A non-finite line is not skipped
// but sets the initial value: zoom 250 followed by nan ends at 500, while nan followed by 250 ends
// at 250. Finite values pass without a range check, from 1e-45, which lands on the smallest float
// above zero, to 3.4e38, just below the largest.
TEST(SettingsReader, StoresFiniteFloatsUncheckedAndNonFiniteOnesAsTheInitialValue) {
  const struct {
    const char* text;
    float mapRotation;
    float mapZoom;
  } cases[] = {
      {"mapZoom=250\nmapRotation=-3\n", -3.0f, 250.0f},
      {"mapZoom=0\nmapRotation=-0.0\n", -0.0f, 0.0f},
      {"mapZoom=3.4e38\nmapRotation=1e-45\n", 1e-45f, 3.4e38f},
      {"mapZoom=nan\nmapRotation=inf\n", 0.0f, 500.0f},
      {"mapZoom=-inf\nmapRotation=-nan\n", 0.0f, 500.0f},
      {"mapZoom=1e39\nmapRotation=0x1p128\n", 0.0f, 500.0f},  // finite as doubles, beyond a float
      {"mapZoom=250\nmapZoom=nan\nmapRotation=45\nmapRotation=infinity\n", 0.0f, 500.0f},
      {"mapZoom=nan\nmapZoom=250\n", 0.0f, 250.0f},
  };
  for (const auto& c : cases) {
    Loaded loaded(c.text);
    const float rotation = loaded.values.mapRotation, zoom = loaded.values.mapZoom;
    EXPECT_EQ(rotation, c.mapRotation) << c.text;
    // -0.0f and 0.0f compare equal, so the line above cannot tell them apart; only the sign bit
    // shows that "-0.0" kept its sign.
    EXPECT_EQ(std::signbit(rotation), std::signbit(c.mapRotation)) << c.text;
    EXPECT_EQ(zoom, c.mapZoom) << c.text;
  }
}

TEST(SettingsReader, SkipsAByteOrderMarkAtTheStartOnly) {
  const std::string mark = "\xEF\xBB\xBF";
  // The last two rows show that the mark is not counted. After it, 127 'x' fill the first piece
  // and the second starts with "windowY=8", which is read. With 124 'x' the first piece ends in
  // "win" and the second starts with "dowX=5", so nothing is set; had the mark's 3 bytes counted,
  // the second piece would have started with "windowX=5".
  const struct {
    std::string text;
    int32_t windowX;
    int32_t windowY;
  } cases[] = {
      {mark + "windowX=40\r\nwindowY=30\r\n", 40, 30},
      {mark + "windowX=40", 40, -1},
      {mark, -1, -1},
      {"\xEF\xBB", -1, -1},
      {"\xEF", -1, -1},
      {"\xEF\xBBwindowX=40\nwindowY=30\n", -1, 30},  // no mark: its first line's key is not windowX
      {"\xEF\xBB\n\nwindowX=40\n", 40, -1},          // not a mark, and nothing after it is lost
      {"wi" + mark + "ndowX=40\nwindowY=30\n", -1, 30},
      {"windowY=30\n" + mark + "windowX=40\n", -1, 30},
      {mark + mark + "windowX=40\nwindowY=30\n", -1, 30},
      // The mark takes no room from the first 127-byte piece.
      {mark + std::string(127, 'x') + "windowY=8\n", -1, 8},
      {mark + std::string(124, 'x') + "windowX=5\n", -1, -1},
  };
  for (const auto& c : cases) {
    Loaded loaded(c.text);
    EXPECT_EQ(loaded.values.windowX, c.windowX) << c.text;
    EXPECT_EQ(loaded.values.windowY, c.windowY) << c.text;
  }
}

TEST(SettingsFile, AFileSavedWithAByteOrderMarkOpensWhereItWasSaved) {
  testing::GameFolder folder;
  // A hex escape takes in every hex digit that follows it. The mark can stand directly before
  // "windowX" because 'w' is not one; a key starting with a letter from a to f would need the
  // literal split in two.
  folder.WriteSettings("\xEF\xBB\xBFwindowX=250\r\nwindowY=120\r\nmapZoom=750.0\r\n");
  const SettingsValues loaded = LoadSettings(1);
  EXPECT_EQ(loaded.windowX, 250);
  EXPECT_EQ(loaded.windowY, 120);
  EXPECT_EQ(loaded.mapZoom, 750.0f);
}

TEST(SettingsReader, ReadsLongLinesInPiecesOf127) {
  // The first piece is 127 'x'; the second starts with "windowY=8" and sets that key.
  Loaded split(std::string(127, 'x') + "windowY=8\n");
  EXPECT_EQ(split.values.windowY, 8);
  // A key whose '=' falls into the next piece is not the key any more.
  Loaded cut(std::string(120, ' ') + "windowX=5\n");
  // 120 spaces and the 7 letters of "windowX" make exactly 127, so the first piece ends before the
  // '=' and the second is "=5". Neither sets the key, and `windowX` stays at -1.
  EXPECT_EQ(cut.values.windowX, -1);
}

// The expected text is the whole file, so it fixes the order of the keys, the "\r\n" breaks and
// the decimals of each number. A new key, or a changed initial value, has to be entered in both
// literals.
TEST(SettingsWriter, WritesEveryLineExactly) {
  testing::GameFolder folder;
  folder.MakeSettingsFolder();
  WindowState state;
  state.alwaysOnTop.store(true);
  state.syncRotation.store(true);
  state.mapRotation.store(45.5f);
  // The rectangle holds left, top, right and bottom, while the file holds a position and a size:
  // the width is 892 - (-8) = 900 and the height 720 - 20 = 700.
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{-8, 20, 892, 720}, false}, state), state.settingsSlot);
  EXPECT_EQ(folder.ReadSettings(),
            "windowX=-8\r\nwindowY=20\r\nwindowWidth=900\r\nwindowHeight=700\r\nalwaysOnTop=1\r\n"
            "followPlayer=0\r\nsyncRotation=1\r\nmapRotation=45.50\r\nmapZoom=500.0\r\nwindowMaximized=0\r\n"
            "keepGameFocus=1\r\nmapFrameRate=0\r\nborderless=0\r\nfullScreen=0\r\nhotkeyShowMap=\r\n"
            "hotkeyClickThrough=Ctrl+Shift+F8\r\nhotkeyFullScreen=\r\nopacity=100\r\nclickThrough=0\r\n"
            "remoteView=0\r\nremotePort=0\r\nremoteFrameRate=30\r\nremoteToken=\r\n");
  // The second save changes values that the first one wrote at their initial setting.
  // `alwaysOnTop`, `syncRotation` and the rotation keep what was stored above, so their lines must
  // come out the same again.
  state.keepGameFocus.store(false);
  state.mapFrameRate.store(15);
  state.borderless.store(true);
  state.fullScreen.store(true);
  state.opacity.store(40);
  state.clickThrough.store(true);
  state.remoteView.store(2);
  state.remotePort.store(8717);
  state.remoteFrameRate.store(15);
  state.remoteToken.store(SettingText(kRemoteTokenLength, "0123456789abcdef0123456789abcdef"));
  // A window wholly left of and above the origin still gets a positive size: -100 - (-1700) = 1600
  // wide and 0 - (-900) = 900 high.
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{-1700, -900, -100, 0}, true}, state), state.settingsSlot);
  EXPECT_EQ(
      folder.ReadSettings(),
      "windowX=-1700\r\nwindowY=-900\r\nwindowWidth=1600\r\nwindowHeight=900\r\nalwaysOnTop=1\r\n"
      "followPlayer=0\r\nsyncRotation=1\r\nmapRotation=45.50\r\nmapZoom=500.0\r\nwindowMaximized=1\r\n"
      "keepGameFocus=0\r\nmapFrameRate=15\r\nborderless=1\r\nfullScreen=1\r\nhotkeyShowMap=\r\n"
      "hotkeyClickThrough=Ctrl+Shift+F8\r\nhotkeyFullScreen=\r\nopacity=40\r\nclickThrough=1\r\n"
      "remoteView=2\r\nremotePort=8717\r\nremoteFrameRate=15\r\nremoteToken=0123456789abcdef0123456789abcdef\r\n");
}

TEST(SettingsWriter, WritesTheInitialValueForANonFiniteRotationOrZoom) {
  // The negative NaN has its own entry because formatted output can show its sign, as "-nan".
  const float odd[] = {NAN, -NAN, INFINITY, -INFINITY};
  for (float value : odd) {
    SettingsValues values;
    values.mapRotation = value;
    values.mapZoom = value;
    const std::string text = FormatSettings(values);
    EXPECT_NE(text.find("\r\nmapRotation=0.00\r\nmapZoom=500.0\r\n"), std::string::npos) << text;
    // Comparing the whole text also shows that the replaced values disturb no other line.
    EXPECT_EQ(text, FormatSettings(kInitialSettings));
  }
  SettingsValues finite;
  finite.mapRotation = -0.0f;
  finite.mapZoom = 3.4e38f;
  const std::string text = FormatSettings(finite);
  // Finite values are written as they are, the sign of -0.0 included. 3.4e38f takes 39 digits
  // before the point, so whatever holds the formatted zoom needs room for all of them.
  EXPECT_NE(text.find("\r\nmapRotation=-0.00\r\nmapZoom=339999995214436424907732413799364296704.0\r\n"),
            std::string::npos)
      << text;
}

// A text line holds what stands between '=' and the line's end, or nothing at all; a text that breaks
// its line's rule (too long, a control character, NUL included) is not read, and the value stays.
TEST(SettingsReader, ReadsATextToTheLineEndWithinItsRule) {
  const std::string longest(kLongestHotkey, 'x');
  const std::string initial(kInitialSettings.hotkeyClickThrough.View());
  // The two rows with a NUL pass their length, 26 and 24 bytes, because a string built from the
  // bare literal would end at the NUL and test "Ctrl" instead. A '\r' belongs to the line break
  // only right before '\n'; elsewhere it is a control character. A text one character too long is
  // refused whole, not shortened. A refused line leaves an earlier "Alt+F1" in place, unlike a
  // non-finite zoom, which goes back to the initial value.
  const struct {
    std::string text;
    std::string hotkey;
  } cases[] = {
      {"hotkeyClickThrough=Ctrl+M\n", "Ctrl+M"},
      {"hotkeyClickThrough=Ctrl+M\r\n", "Ctrl+M"},
      {"hotkeyClickThrough=Ctrl+M", "Ctrl+M"},  // the file's last line, with no break
      {"hotkeyClickThrough= Ctrl + M \n", " Ctrl + M "},
      {"hotkeyClickThrough=a=b\n", "a=b"},
      {"hotkeyClickThrough=\xC3\x84\n", "\xC3\x84"},
      {"hotkeyClickThrough=\n", ""},  // empty is a value: it replaces the initial one
      {"hotkeyClickThrough=\r\n", ""},
      {"hotkeyClickThrough=" + longest + "\n", longest},
      {"hotkeyClickThrough=" + longest + "x\n", initial},
      {"hotkeyClickThrough=" + std::string(300, 'x') + "\n", initial},
      {"hotkeyClickThrough=Ctrl\tM\n", initial},
      {"hotkeyClickThrough=Ctrl\rM\n", initial},
      {"hotkeyClickThrough=Ctrl\x7FM\n", initial},
      {std::string("hotkeyClickThrough=Ctrl\0M\n", 26), initial},
      {std::string("hotkeyClickThrough=Ctrl\0", 24), initial},
      {"hotkeyClickThrough=Alt+F1\nhotkeyClickThrough=Ctrl\x01M\n", "Alt+F1"},
      {"hotkeyClickThrough=Alt+F1\nhotkeyClickThrough=Home\n", "Home"},
      {"hotkeyclickthrough=Home\n", initial},  // keys keep their case
  };
  for (const auto& c : cases) {
    Loaded loaded(c.text);
    EXPECT_EQ(loaded.values.hotkeyClickThrough.View(), c.hotkey) << c.text;
  }
}

TEST(SettingsWriter, WritesATextAsItIsOrTheInitialOneWhenItBreaksTheRule) {
  SettingsValues values;
  ASSERT_TRUE(values.hotkeyShowMap.Assign("Ctrl+Shift+M"));
  // The initial text here is "Ctrl+Shift+F8", so an empty text must be written as an empty line.
  // If the writer left it out or put the initial one there, a cleared hotkey would come back at
  // the next start.
  ASSERT_TRUE(values.hotkeyClickThrough.Assign(""));
  // A text of another line's rule is not this line's value.
  values.hotkeyFullScreen = SettingText(kLongestSettingText, std::string(kLongestHotkey + 1, 'x'));
  const std::string text = FormatSettings(values);
  // `hotkeyFullScreen` holds one character more than a hotkey may have. It is written as its
  // initial text, which is empty, and not cut to fit.
  EXPECT_NE(text.find("\r\nhotkeyShowMap=Ctrl+Shift+M\r\nhotkeyClickThrough=\r\nhotkeyFullScreen=\r\n"),
            std::string::npos)
      << text;
  const Loaded back(text);
  EXPECT_EQ(back.values.hotkeyShowMap.View(), "Ctrl+Shift+M");
  EXPECT_EQ(back.values.hotkeyClickThrough.View(), "");
}

// The process's own lines are read from config.ini alone and written only there; another slot's
// window neither reads them from its file nor changes what the process holds.
TEST(SettingsFile, TheProcesssOwnLinesLiveInTheFirstSlotsFileOnly) {
  // The registry is shared by all tests of this process, and a save of the first slot takes its
  // hotkey lines from there. The destructor puts the initial values back however the test ends;
  // without it, tests that compare whole files would find "Ctrl+M" in theirs.
  struct ProcessLinesBack {
    ~ProcessLinesBack() { *Registry().processSettings.Lock() = kInitialSettings; }
  } back;
  testing::GameFolder folder;
  folder.WriteSettings("hotkeyShowMap=Ctrl+M\r\nhotkeyClickThrough=\r\nmapZoom=250.0\r\n");
  std::ofstream(folder.SlotPath(2), std::ios::binary) << "hotkeyShowMap=Alt+Q\r\nmapZoom=350.0\r\n";

  WindowState second;
  // `KeepOnRecord` is given no slot and has the record to go by, so the slot is set before the
  // first call.
  second.settingsSlot = 2;
  const SettingsValues secondValues = LoadSettings(2);
  EXPECT_EQ(secondValues.mapZoom, 350.0f);
  // The file of slot 2 does hold a `hotkeyShowMap` line with "Alt+Q"; it is passed over, and the
  // field keeps its initial value.
  EXPECT_EQ(secondValues.hotkeyShowMap, kInitialSettings.hotkeyShowMap);
  KeepOnRecord(secondValues, second);

  WindowState first;
  KeepOnRecord(LoadSettings(1), first);
  EXPECT_EQ(Registry().processSettings.Lock()->hotkeyShowMap.View(), "Ctrl+M");
  // `secondValues` carries the initial hotkeys. If they were copied for every slot, this call
  // would wipe the "Ctrl+M" that the first window has just put there.
  KeepOnRecord(secondValues, second);  // a later start of the second slot's window
  EXPECT_EQ(Registry().processSettings.Lock()->hotkeyShowMap.View(), "Ctrl+M");

  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{0, 0, 640, 480}, false}, second), 2);
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{0, 0, 640, 480}, false}, first), 1);
  // The search is for the common start of the three hotkey keys, so none of them may appear. The
  // "Alt+Q" line that was in this file is gone too, because a save replaces the whole file.
  EXPECT_EQ(folder.ReadSettings(2).find("hotkey"), std::string::npos) << folder.ReadSettings(2);
  EXPECT_NE(folder.ReadSettings(1).find("\r\nhotkeyShowMap=Ctrl+M\r\nhotkeyClickThrough=\r\nhotkeyFullScreen=\r\n"),
            std::string::npos)
      << folder.ReadSettings(1);
  EXPECT_NE(folder.ReadSettings(2).find("mapZoom=350.0\r\n"), std::string::npos);
}

// The opacity is a whole percent from 20 to 100; anything else, junk included, is full opacity.
TEST(SettingsReader, ReadsOpacityFromTwentyToAHundredAndClickThroughAsAFlag) {
  // A value out of range is not moved to the nearest limit: 19 and 101 both give 100. It also
  // overrides an earlier valid line, so 40 followed by 7 ends at 100, not 40. Fractions are cut
  // off, which makes 55.9 into 55.
  const struct {
    const char* text;
    int32_t opacity;
    bool clickThrough;
  } cases[] = {
      {"", 100, false},
      {"opacity=60\nclickThrough=1\n", 60, true},
      {"opacity=20\n", 20, false},
      {"opacity=55.9\n", 55, false},
      {"opacity=19\n", 100, false},
      {"opacity=101\n", 100, false},
      {"opacity=-60\n", 100, false},
      {"opacity=abc\nclickThrough=abc\n", 100, false},
      {"opacity=\n", 100, false},
      {"opacity=nan\n", 100, false},
      {"opacity=1e10\n", 100, false},
      {"opacity=40\nopacity=7\n", 100, false},
  };
  for (const auto& c : cases) {
    Loaded loaded(c.text);
    EXPECT_EQ(loaded.values.opacity, c.opacity) << c.text;
    EXPECT_EQ(loaded.values.clickThrough, c.clickThrough) << c.text;
  }
}

TEST(SettingsReader, OlderFilesOpenRestoredAndKeepTheGameFocus) {
  // A key that the file does not have keeps its initial value. The initial value chosen for a new
  // key therefore decides how every file written without it will open.
  const Loaded older("windowX=10\nwindowY=10\nmapZoom=250.0\n");
  EXPECT_FALSE(older.values.windowMaximized);
  EXPECT_TRUE(older.values.keepGameFocus);
  EXPECT_EQ(older.values.mapFrameRate, 0);  // the display's rate
  EXPECT_FALSE(older.values.borderless);
  EXPECT_FALSE(older.values.fullScreen);
  // Each value here differs from its initial one, so a key that the reader does not know would
  // show up as a failure.
  const Loaded newer("windowMaximized=1\nkeepGameFocus=0\nmapFrameRate=30\nborderless=1\nfullScreen=1\n");
  EXPECT_TRUE(newer.values.windowMaximized);
  EXPECT_FALSE(newer.values.keepGameFocus);
  EXPECT_EQ(newer.values.mapFrameRate, 30);
  EXPECT_TRUE(newer.values.borderless);
  EXPECT_TRUE(newer.values.fullScreen);
}

TEST(SettingsKeys, TheFuzzDictionaryNamesEveryKey) {
  // `ORVIK_SOURCE_DIR` is joined to the path as a string literal, so the build has to define it as
  // quoted text.
  std::ifstream file(ORVIK_SOURCE_DIR "/tests/fuzz/settings.dict");
  ASSERT_TRUE(file.good());
  // The extra parentheses around the first iterator keep this line from being parsed as the
  // declaration of a function.
  const std::string dictionary((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* key : kSettingsKeys) {
    // The opening quote and the '=' belong to the search, so a key that is only part of a longer
    // one does not count as found.
    EXPECT_NE(dictionary.find("\"" + std::string(key) + "=\""), std::string::npos) << key;
  }
}

TEST(SettingsWriter, RoundTripsThroughTheFile) {
  testing::GameFolder folder;
  folder.MakeSettingsFolder();
  WindowState saved;
  saved.followPlayer.store(true);
  // The file keeps two decimals of the rotation and one of the zoom. 123.456 is written as 123.46
  // and 750.04 as 750.0, and those rounded values are what the checks below expect back.
  saved.mapRotation.store(123.456f);
  saved.mapZoom.store(750.04f);
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{100, 200, 1000, 900}, true}, saved), saved.settingsSlot);
  const SettingsValues loaded = LoadSettings(saved.settingsSlot);
  EXPECT_EQ(loaded.windowX, 100);
  EXPECT_EQ(loaded.windowY, 200);
  EXPECT_EQ(loaded.windowWidth, 900);
  EXPECT_EQ(loaded.windowHeight, 700);
  EXPECT_TRUE(loaded.followPlayer);
  // `followPlayer` was set and `syncRotation` was not, so a mix-up of the two flags on the way out
  // or back would be seen.
  EXPECT_FALSE(loaded.syncRotation);
  EXPECT_EQ(loaded.mapRotation, 123.46f);
  EXPECT_EQ(loaded.mapZoom, 750.0f);
  EXPECT_TRUE(loaded.windowMaximized);
  // What the record keeps comes back onto a fresh record.
  WindowState reopened;
  KeepOnRecord(loaded, reopened);
  EXPECT_TRUE(reopened.followPlayer.load());
  EXPECT_EQ(reopened.mapRotation.load(), 123.46f);
  EXPECT_EQ(reopened.mapZoom.load(), 750.0f);
}

// Each step of the save fails in turn, with and without a file there before: the old file keeps
// every byte, and nothing else is left in the folder.
TEST(SettingsSave, AFailedStepLeavesTheOldFileAndNoTemporaryFile) {
  const standin::FileFault faults[] = {standin::FileFault::OpenForWriting, standin::FileFault::Write,
                                       standin::FileFault::Replace};
  // The null entry stands for a folder with no settings file yet, where a failed save must not
  // leave a first, partial one.
  const char* const before[] = {"windowX=40\r\nmapZoom=750.0\r\nfollowPlayer=1\r\n", nullptr};
  for (standin::FileFault fault : faults) {
    for (const char* old : before) {
      SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(fault) << (old ? ", old file" : ", no file"));
      testing::GameFolder folder;
      folder.MakeSettingsFolder();
      if (old != nullptr) folder.WriteSettings(old);
      WindowState state;
      state.mapZoom.store(123.0f);
      // The fault is set once the folder is ready and cleared right after the save, so only the
      // save meets it. The check between them is an `EXPECT`, which carries on after a failure; an
      // `ASSERT` would leave the test with the fault still set for those that follow.
      standin::SetFileFault(fault);
      EXPECT_FALSE(
          SaveSettingsFile(GetSettingsPath(), ValuesToSave(SavedPlacement{OuterRect{1, 2, 3, 4}, false}, state)));
      standin::SetFileFault(standin::FileFault::None);
      if (old != nullptr) {
        EXPECT_EQ(folder.ReadSettings(), old);
        // Listing the whole folder finds a leftover under any name, so the check does not depend
        // on how the temporary file is called.
        EXPECT_EQ(folder.SettingsFolderEntries(), std::vector<std::string>{"config.ini"});
      } else {
        EXPECT_TRUE(folder.SettingsFolderEntries().empty());
      }
    }
  }
}

TEST(SettingsSave, ReplacesTheFileWholeAndLeavesNothingElse) {
  testing::GameFolder folder;
  folder.WriteSettings(std::string(5000, 'x'));  // longer than what replaces it: nothing of it stays
  WindowState state;
  EXPECT_TRUE(
      SaveSettingsFile(GetSettingsPath(), ValuesToSave(SavedPlacement{OuterRect{10, 20, 30, 40}, false}, state)));
  EXPECT_EQ(folder.ReadSettings(),
            FormatSettings(ValuesToSave(SavedPlacement{OuterRect{10, 20, 30, 40}, false}, state)));
  EXPECT_EQ(folder.SettingsFolderEntries(), std::vector<std::string>{"config.ini"});
}

// The temporary file a save of this process writes beside config.ini.
std::string OwnTemporaryName() { return "config.ini." + std::to_string(getpid()) + ".tmp"; }

TEST(SettingsSave, AStaleTemporaryFileFromACrashDoesNoHarm) {
  testing::GameFolder folder;
  folder.WriteSettings("mapZoom=750.0\r\n");
  // Saves cut short by a crash: half a file under the temporary name of an earlier process with this
  // id, and one under another process's name (which may be that process's save in progress).
  const std::string othersName = "config.ini.4294967295.tmp";
  // The number in `othersName` is 2^32 - 1, more than a signed 32-bit process id can reach, so it
  // cannot be the name that this process uses itself.
  const std::string othersBytes = "windowX=66\r\nmapZoom=2";
  // Each stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the load below.
  std::ofstream(folder.dir() + "/Orvik/" + OwnTemporaryName(), std::ios::binary) << "windowX=77\r\nmapZoom=1";
  std::ofstream(folder.dir() + "/Orvik/" + othersName, std::ios::binary) << othersBytes;
  const SettingsValues values = LoadSettings(1);
  EXPECT_EQ(values.mapZoom, 750.0f);
  // Both cut-off files set `windowX`, to 77 and to 66. The untouched -1 shows that neither was
  // read in place of config.ini or along with it.
  EXPECT_EQ(values.windowX, -1);
  WindowState loaded;
  KeepOnRecord(values, loaded);
  loaded.mapZoom.store(250.0f);
  // This save writes under the very name that the stale file has, so it must replace that file's
  // contents and not give up because the name is taken.
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{0, 0, 640, 480}, false}, loaded), loaded.settingsSlot);
  EXPECT_NE(folder.ReadSettings().find("mapZoom=250.0\r\n"), std::string::npos);
  // This process's temporary file is gone because the save turned it into config.ini; the other
  // process's file has to stay. The outer parentheses are needed because the preprocessor would
  // split the macro's arguments at the comma inside the braces.
  EXPECT_EQ(folder.SettingsFolderEntries(), (std::vector<std::string>{"config.ini", othersName}));
  std::ifstream others(folder.dir() + "/Orvik/" + othersName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(others), std::istreambuf_iterator<char>()), othersBytes);
}

// Another process reading the old file refuses the replace for a moment: a refusal that ends
// within the wait lets the save land; one that lasts keeps the old file whole.
TEST(SettingsSave, AReplaceRefusedWhileTheFileIsInUseIsTriedAgainForAWhile) {
  // 1 << 30 refusals are far more than a save can use up while it waits, so that row stands for a
  // file that stays in use.
  const struct {
    const char* name;
    int refusals;
    bool lands;
  } cases[] = {
      {"refused once", 1, true},
      {"refused three times", 3, true},
      {"refused throughout", 1 << 30, false},
  };
  const char old[] = "windowX=40\r\nmapZoom=750.0\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::GameFolder folder;
    folder.WriteSettings(old);
    WindowState state;
    state.mapZoom.store(123.0f);
    const SettingsValues values = ValuesToSave(SavedPlacement{OuterRect{1, 2, 3, 4}, false}, state);
    standin::RefuseReplaces(c.refusals);
    EXPECT_EQ(SaveSettingsFile(GetSettingsPath(), values), c.lands);
    // The count is set back to 0 because refusals left over from the last row would also hit the
    // saves of later tests.
    standin::RefuseReplaces(0);
    EXPECT_EQ(folder.ReadSettings(), c.lands ? FormatSettings(values) : std::string(old));
    // The list is the same for both outcomes: a save that gives up has to remove its temporary
    // file as well.
    EXPECT_EQ(folder.SettingsFolderEntries(), std::vector<std::string>{"config.ini"});
  }
}

TEST(SettingsFile, MissingFolderLoadsNothingAndSavesNothing) {
  // `MakeSettingsFolder` is left out on purpose here, so neither the load nor the save finds a
  // settings folder.
  testing::GameFolder folder;
  WindowState state;
  state.mapZoom.store(42.0f);
  const SettingsValues none = LoadSettings(state.settingsSlot);
  // Comparing the formatted texts checks every written line at once, and a key added later is
  // covered without a change here.
  EXPECT_EQ(FormatSettings(none), FormatSettings(kInitialSettings));
  SaveSettings(ValuesToSave(SavedPlacement{}, state), state.settingsSlot);
  // A save without the folder has to pass quietly: it does not create the folder, and reading the
  // file gives an empty text.
  EXPECT_EQ(folder.ReadSettings(), "");
}

TEST(SettingsFile, PathIsBesideTheExecutable) {
  standin::SetExecutablePath(u"/games/rail/Game.exe");
  EXPECT_EQ(GetSettingsPath(), u"/games/rail/Orvik/config.ini");
  standin::SetExecutablePath(u"Game.exe");
  // With no separator in the path there is no file name to cut off, so the folder is added to the
  // text as it stands.
  EXPECT_EQ(GetSettingsPath(), u"Game.exeOrvik/config.ini");
  standin::SetExecutablePath(u"");
}

}  // namespace
}  // namespace orvik
