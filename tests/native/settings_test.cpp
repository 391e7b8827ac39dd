// The settings file: the reader's conversions and tolerance, the writer's exact bytes, round trips,
// and the key list that the fuzz dictionary follows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "orvik_api.h"
#include "settings.h"
#include "test_support.h"
#include "window_state.h"

namespace orvik {
namespace {

// Reads `text` into a fresh record, as the window thread would.
struct Loaded {
  explicit Loaded(const std::string& text) {
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    LoadSettingsStream(file, state);
    std::fclose(file);
  }
  WindowState state;
};

TEST(SettingsReader, ConvertsValuesAsTheRuntimeDoes) {
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    const char* text;
    int32_t windowX;
    int32_t windowWidth;
    bool alwaysOnTop;
  } cases[] = {
      {"windowX=12.9\n", 12, 900, false},
      {"windowX=-0.5\n", 0, 900, false},
      {"windowX=-12.9\n", -12, 900, false},
      {"windowWidth=1e20\n", -1, kMin, false},
      {"windowWidth=nan\n", -1, kMin, false},
      {"windowWidth=-inf\n", -1, kMin, false},
      {"windowWidth=2147483520\n", -1, 2147483520, false},
      {"windowWidth=0x10\n", -1, 16, false},
      {"windowWidth=  640\n", -1, 640, false},
      {"alwaysOnTop=2\n", -1, 900, true},
      {"alwaysOnTop=nan\n", -1, 900, true},
      {"alwaysOnTop=-0.0\n", -1, 900, false},
      {"alwaysOnTop=0.0\n", -1, 900, false},
      {"alwaysOnTop=abc\n", -1, 900, false},
      {"alwaysOnTop=\n", -1, 900, false},
      {"alwaysOnTop=1e-50\n", -1, 900, false},
      {"alwaysOnTop=1e300\n", -1, 900, true},
      {"windowX = 5\n", -1, 900, false},
      {"WindowX=5\n", -1, 900, false},
      {"  windowX=5\n", -1, 900, false},
      {"windowX=5\nwindowX=7\n", 7, 900, false},
      {"windowX\n=5\n", -1, 900, false},
      {"garbage\n\xff\xfe\x01=2\nwindowX=3", 3, 900, false},
      {"windowX=4=5\n", 4, 900, false},
  };
  for (const auto& c : cases) {
    Loaded loaded(c.text);
    EXPECT_EQ(loaded.state.windowX.load(), c.windowX) << c.text;
    EXPECT_EQ(loaded.state.windowWidth.load(), c.windowWidth) << c.text;
    EXPECT_EQ(loaded.state.alwaysOnTop.load(), c.alwaysOnTop) << c.text;
  }
}

TEST(SettingsReader, StoresFloatsUnchecked) {
  Loaded zoom("mapZoom=250\nmapRotation=-3\n");
  EXPECT_EQ(zoom.state.mapZoom.load(), 250.0f);
  EXPECT_EQ(zoom.state.mapRotation.load(), -3.0f);
  Loaded odd("mapZoom=nan\nmapRotation=inf\n");
  EXPECT_TRUE(std::isnan(odd.state.mapZoom.load()));
  EXPECT_TRUE(std::isinf(odd.state.mapRotation.load()));
  Loaded zero("mapZoom=0\n");
  EXPECT_EQ(zero.state.mapZoom.load(), 0.0f);
}

TEST(SettingsReader, ReadsLongLinesInPiecesOf127) {
  // The first piece is 127 'x'; the second starts with "windowY=8" and sets that key.
  Loaded split(std::string(127, 'x') + "windowY=8\n");
  EXPECT_EQ(split.state.windowY.load(), 8);
  // A key whose '=' falls into the next piece is not the key any more.
  Loaded cut(std::string(120, ' ') + "windowX=5\n");
  EXPECT_EQ(cut.state.windowX.load(), -1);
}

TEST(SettingsWriter, WritesEveryLineExactly) {
  testing::GameFolder folder;
  folder.MakeSettingsFolder();
  WindowState state;
  state.alwaysOnTop.store(true);
  state.syncRotation.store(true);
  state.mapRotation.store(45.5f);
  // What was loaded at start never reaches the file: the placement is the window's own.
  state.windowX.store(5);
  state.windowMaximized.store(true);
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{-8, 20, 892, 720}, false}, state), state.settingsSlot);
  EXPECT_EQ(folder.ReadSettings(),
            "windowX=-8\r\nwindowY=20\r\nwindowWidth=900\r\nwindowHeight=700\r\nalwaysOnTop=1\r\n"
            "followPlayer=0\r\nsyncRotation=1\r\nmapRotation=45.50\r\nmapZoom=500.0\r\nwindowMaximized=0\r\n"
            "keepGameFocus=1\r\nborderless=0\r\nfullScreen=0\r\n");
  state.keepGameFocus.store(false);
  state.borderless.store(true);
  state.fullScreen.store(true);
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{-1700, -900, -100, 0}, true}, state), state.settingsSlot);
  EXPECT_EQ(folder.ReadSettings(),
            "windowX=-1700\r\nwindowY=-900\r\nwindowWidth=1600\r\nwindowHeight=900\r\nalwaysOnTop=1\r\n"
            "followPlayer=0\r\nsyncRotation=1\r\nmapRotation=45.50\r\nmapZoom=500.0\r\nwindowMaximized=1\r\n"
            "keepGameFocus=0\r\nborderless=1\r\nfullScreen=1\r\n");
}

TEST(SettingsReader, OlderFilesOpenRestoredAndKeepTheGameFocus) {
  const Loaded older("windowX=10\nwindowY=10\nmapZoom=250.0\n");
  EXPECT_FALSE(older.state.windowMaximized.load());
  EXPECT_TRUE(older.state.keepGameFocus.load());
  EXPECT_FALSE(older.state.borderless.load());
  EXPECT_FALSE(older.state.fullScreen.load());
  const Loaded newer("windowMaximized=1\nkeepGameFocus=0\nborderless=1\nfullScreen=1\n");
  EXPECT_TRUE(newer.state.windowMaximized.load());
  EXPECT_FALSE(newer.state.keepGameFocus.load());
  EXPECT_TRUE(newer.state.borderless.load());
  EXPECT_TRUE(newer.state.fullScreen.load());
}

TEST(SettingsKeys, TheFuzzDictionaryNamesEveryKey) {
  std::ifstream file(ORVIK_SOURCE_DIR "/tests/fuzz/settings.dict");
  ASSERT_TRUE(file.good());
  const std::string dictionary((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* key : kSettingsKeys) {
    EXPECT_NE(dictionary.find("\"" + std::string(key) + "=\""), std::string::npos) << key;
  }
}

TEST(SettingsWriter, RoundTripsThroughTheFile) {
  testing::GameFolder folder;
  folder.MakeSettingsFolder();
  WindowState saved;
  saved.followPlayer.store(true);
  saved.mapRotation.store(123.456f);
  saved.mapZoom.store(750.04f);
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{100, 200, 1000, 900}, true}, saved), saved.settingsSlot);
  WindowState loaded;
  LoadSettings(&loaded);
  EXPECT_EQ(loaded.windowX.load(), 100);
  EXPECT_EQ(loaded.windowY.load(), 200);
  EXPECT_EQ(loaded.windowWidth.load(), 900);
  EXPECT_EQ(loaded.windowHeight.load(), 700);
  EXPECT_TRUE(loaded.followPlayer.load());
  EXPECT_FALSE(loaded.syncRotation.load());
  EXPECT_EQ(loaded.mapRotation.load(), 123.46f);
  EXPECT_EQ(loaded.mapZoom.load(), 750.0f);
  EXPECT_TRUE(loaded.windowMaximized.load());
}

// Each step of the save fails in turn, with and without a file there before: the old file keeps
// every byte, and nothing else is left in the folder.
TEST(SettingsSave, AFailedStepLeavesTheOldFileAndNoTemporaryFile) {
  const standin::FileFault faults[] = {standin::FileFault::OpenForWriting, standin::FileFault::Write,
                                       standin::FileFault::Replace};
  const char* const before[] = {"windowX=40\r\nmapZoom=750.0\r\nfollowPlayer=1\r\n", nullptr};
  for (standin::FileFault fault : faults) {
    for (const char* old : before) {
      SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(fault) << (old ? ", old file" : ", no file"));
      testing::GameFolder folder;
      folder.MakeSettingsFolder();
      if (old != nullptr) folder.WriteSettings(old);
      WindowState state;
      state.mapZoom.store(123.0f);
      standin::SetFileFault(fault);
      EXPECT_FALSE(
          SaveSettingsFile(GetSettingsPath(), ValuesToSave(SavedPlacement{OuterRect{1, 2, 3, 4}, false}, state)));
      standin::SetFileFault(standin::FileFault::None);
      if (old != nullptr) {
        EXPECT_EQ(folder.ReadSettings(), old);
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

TEST(SettingsSave, AStaleTemporaryFileFromACrashDoesNoHarm) {
  testing::GameFolder folder;
  folder.WriteSettings("mapZoom=750.0\r\n");
  // A save cut short by a crash: half a file under the temporary name.
  std::ofstream(folder.SettingsPath() + ".tmp", std::ios::binary) << "windowX=77\r\nmapZoom=1";
  WindowState loaded;
  LoadSettings(&loaded);
  EXPECT_EQ(loaded.mapZoom.load(), 750.0f);
  EXPECT_EQ(loaded.windowX.load(), -1);
  loaded.mapZoom.store(250.0f);
  SaveSettings(ValuesToSave(SavedPlacement{OuterRect{0, 0, 640, 480}, false}, loaded), loaded.settingsSlot);
  EXPECT_NE(folder.ReadSettings().find("mapZoom=250.0\r\n"), std::string::npos);
  EXPECT_EQ(folder.SettingsFolderEntries(), std::vector<std::string>{"config.ini"});
}

TEST(SettingsFile, MissingFolderLoadsNothingAndSavesNothing) {
  testing::GameFolder folder;
  WindowState state;
  state.mapZoom.store(42.0f);
  LoadSettings(&state);
  LoadSettings(nullptr);
  EXPECT_EQ(state.mapZoom.load(), 42.0f);
  SaveSettings(ValuesToSave(SavedPlacement{}, state), state.settingsSlot);
  EXPECT_EQ(folder.ReadSettings(), "");
}

TEST(SettingsFile, PathIsBesideTheExecutable) {
  standin::SetExecutablePath(u"/games/rail/Game.exe");
  EXPECT_EQ(GetSettingsPath(), u"/games/rail/Orvik/config.ini");
  standin::SetExecutablePath(u"Game.exe");
  EXPECT_EQ(GetSettingsPath(), u"Game.exeOrvik/config.ini");
  standin::SetExecutablePath(u"");
}

}  // namespace
}  // namespace orvik
