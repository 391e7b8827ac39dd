// The game's switch exports through the stand-in's window: each switch by its id is set and read
// back at once, hiding reads as a 0 x 0 window with no frame due, and an unknown id or switch does
// nothing and reads false.
#include <gtest/gtest.h>

#include "plugin/orvik_api.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik {
namespace {

constexpr int32_t kSwitchIds[] = {9001, 9002, 9003, 9004, 9005, 9006};

TEST(WindowSwitchExports, EachSwitchSetIsReadBackAtOnce) {
  testing::GameFolder folder;
  const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  ASSERT_NE(id, 0);
  for (const int32_t which : kSwitchIds) {
    for (const bool on : {true, false, true}) {
      ORVIK_SetWindowSwitch(id, which, on);
      EXPECT_EQ(ORVIK_GetWindowSwitch(id, which), on) << which;
    }
  }
  // Each id is its own switch: the last pass left every one on; one goes off alone.
  ORVIK_SetWindowSwitch(id, 9003, false);
  for (const int32_t which : kSwitchIds) EXPECT_EQ(ORVIK_GetWindowSwitch(id, which), which != 9003) << which;
  ORVIK_DestroyWindow(id);
}

TEST(WindowSwitchExports, AHiddenWindowIsOpenButHasNoSizeAndNoFrameDue) {
  testing::GameFolder folder;
  const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  ASSERT_NE(id, 0);
  int32_t width = -1, height = -1;
  ORVIK_GetWindowSize(id, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_TRUE(ORVIK_IsFrameDue(id));
  ORVIK_SetWindowSwitch(id, 9006, false);
  EXPECT_TRUE(ORVIK_IsWindowOpen(id));
  ORVIK_GetWindowSize(id, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(ORVIK_IsFrameDue(id));
  ORVIK_SetWindowSwitch(id, 9006, true);
  ORVIK_GetWindowSize(id, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_TRUE(ORVIK_IsFrameDue(id));
  ORVIK_DestroyWindow(id);
}

TEST(WindowSwitchExports, AnUnknownIdOrSwitchDoesNothingAndReadsFalse) {
  testing::GameFolder folder;
  const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  ASSERT_NE(id, 0);
  const bool before = ORVIK_GetWindowSwitch(id, 9002);
  for (const int32_t which : {0, 9000, 9007, -9001, 2147483647}) {
    ORVIK_SetWindowSwitch(id, which, true);
    EXPECT_FALSE(ORVIK_GetWindowSwitch(id, which)) << which;
  }
  EXPECT_EQ(ORVIK_GetWindowSwitch(id, 9002), before);
  for (const int32_t unknown : {0, -1, id + 1000}) {
    ORVIK_SetWindowSwitch(unknown, 9001, true);
    EXPECT_FALSE(ORVIK_GetWindowSwitch(unknown, 9001)) << unknown;
  }
  ORVIK_DestroyWindow(id);
  ORVIK_SetWindowSwitch(id, 9001, true);  // destroyed: as unknown
  EXPECT_FALSE(ORVIK_GetWindowSwitch(id, 9001));
}

}  // namespace
}  // namespace orvik
