// A settings file per open window: the lowest free slot when a window opens, slot 1 in config.ini
// and slot n in config-n.ini; two and three windows closed in either order keep their own files, and
// a window opened again while the others stay open gets its own file back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "plugin/orvik_api.h"
#include "plugin/settings.h"
#include "plugin/settings_slots.h"
#include "test_support.h"

namespace orvik {
namespace {

TEST(SettingsSlots, ALeaseTakesTheLowestFreeSlotAndGivesItBack) {
  Guarded<SettingsSlotSet> taken;
  auto first = std::make_unique<SettingsSlotLease>(taken);
  auto second = std::make_unique<SettingsSlotLease>(taken);
  auto third = std::make_unique<SettingsSlotLease>(taken);
  EXPECT_EQ(first->Number(), 1);
  EXPECT_EQ(second->Number(), 2);
  EXPECT_EQ(third->Number(), 3);
  second.reset();
  EXPECT_EQ(SettingsSlotLease(taken).Number(), 2);
  first.reset();
  second = std::make_unique<SettingsSlotLease>(taken);
  EXPECT_EQ(second->Number(), 1);
  EXPECT_EQ(SettingsSlotLease(taken).Number(), 2);
  third.reset();
  second.reset();
  EXPECT_TRUE(taken.Lock()->empty());
}

TEST(SettingsSlots, TheFirstSlotIsConfigIniAndTheOthersAreNumbered) {
  standin::SetExecutablePath(u"/games/rail/Game.exe");
  EXPECT_EQ(GetSettingsPath(), u"/games/rail/Orvik/config.ini");
  EXPECT_EQ(GetSettingsPath(1), u"/games/rail/Orvik/config.ini");
  EXPECT_EQ(GetSettingsPath(2), u"/games/rail/Orvik/config-2.ini");
  EXPECT_EQ(GetSettingsPath(12), u"/games/rail/Orvik/config-12.ini");
  standin::SetExecutablePath(u"");
}

float PersistedZoom(int32_t id) {
  float zoom = 0;
  ORVIK_GetPersistedState(id, nullptr, nullptr, nullptr, &zoom);
  return zoom;
}

// Each window gets a zoom of its own (100, 200, 300, ...) that tells its file apart.
std::vector<int32_t> OpenWindows(int count) {
  std::vector<int32_t> ids;
  for (int i = 0; i < count; ++i) {
    ids.push_back(ORVIK_CreateWindow(u"Slot", 640, 480));
    ORVIK_SetMapZoom(ids.back(), 100.0f * static_cast<float>(i + 1));
  }
  return ids;
}

struct CloseOrder {
  int windows;
  std::vector<int> order;  // indices into the opened windows
};

TEST(SettingsSlots, WindowsClosedInAnyOrderKeepTheirOwnFiles) {
  const CloseOrder orders[] = {{2, {0, 1}}, {2, {1, 0}}, {3, {0, 1, 2}}, {3, {2, 1, 0}}, {3, {1, 2, 0}}};
  for (const CloseOrder& c : orders) {
    SCOPED_TRACE(::testing::Message() << c.windows << " windows, first closed: " << c.order.front());
    testing::GameFolder folder;
    folder.MakeSettingsFolder();
    const std::vector<int32_t> ids = OpenWindows(c.windows);
    for (int index : c.order) ORVIK_DestroyWindow(ids[index]);
    for (int slot = 1; slot <= c.windows; ++slot) {
      const std::string expected = "mapZoom=" + std::to_string(100 * slot) + ".0\r\n";
      EXPECT_NE(folder.ReadSettings(slot).find(expected), std::string::npos) << "slot " << slot;
    }
    EXPECT_EQ(folder.SettingsFolderEntries().size(), static_cast<size_t>(c.windows));
    // Opened again one by one, they come back in slot order with their own settings.
    const std::vector<int32_t> again = {ORVIK_CreateWindow(u"Again", 640, 480), ORVIK_CreateWindow(u"Again", 640, 480)};
    EXPECT_EQ(PersistedZoom(again[0]), 100.0f);
    EXPECT_EQ(PersistedZoom(again[1]), 200.0f);
    for (int32_t id : again) ORVIK_DestroyWindow(id);
  }
}

TEST(SettingsSlots, AWindowOpenedAgainWhileTheOthersStayOpenGetsItsFileBack) {
  for (int reopened = 0; reopened < 3; ++reopened) {
    SCOPED_TRACE(::testing::Message() << "window " << reopened << " closed and opened again");
    testing::GameFolder folder;
    folder.MakeSettingsFolder();
    std::vector<int32_t> ids = OpenWindows(3);
    ORVIK_DestroyWindow(ids[reopened]);
    ids[reopened] = ORVIK_CreateWindow(u"Back", 640, 480);
    EXPECT_EQ(PersistedZoom(ids[reopened]), 100.0f * static_cast<float>(reopened + 1));
    ORVIK_SetMapZoom(ids[reopened], 1000.0f);
    for (int32_t id : ids) ORVIK_DestroyWindow(id);
    EXPECT_NE(folder.ReadSettings(reopened + 1).find("mapZoom=1000.0\r\n"), std::string::npos);
    EXPECT_EQ(folder.SettingsFolderEntries().size(), size_t{3});
  }
}

}  // namespace
}  // namespace orvik
