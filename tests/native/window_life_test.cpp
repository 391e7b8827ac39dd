// One window's life as the window thread runs it, here with the stand-in's window: the saved
// placement checked against the monitor on opening, and the place the window stands in saved on close.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "plugin/orvik_api.h"
#include "plugin/pointer_route.h"
#include "plugin/window_events.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik {
namespace {

TEST(WindowLife, AWindowOpensWhereThePlacementPutsItAndSavesThatPlaceOnClose) {
  const struct {
    const char* name;
    std::string saved;
    std::string placed;  // the placement lines the close writes
  } cases[] = {
      {"on the monitor", "windowX=100\r\nwindowY=80\r\nwindowWidth=700\r\nwindowHeight=500\r\n",
       "windowX=100\r\nwindowY=80\r\nwindowWidth=700\r\nwindowHeight=500\r\n"},
      {"left of the monitor, on one unplugged since",
       "windowX=-5000\r\nwindowY=300\r\nwindowWidth=700\r\n"
       "windowHeight=500\r\n",
       "windowX=0\r\nwindowY=300\r\nwindowWidth=700\r\nwindowHeight=500\r\n"},
      {"larger than the work area, below it",
       "windowX=50\r\nwindowY=3000\r\nwindowWidth=2500\r\n"
       "windowHeight=1200\r\n",
       "windowX=0\r\nwindowY=0\r\nwindowWidth=1920\r\nwindowHeight=1040\r\n"},
      {"no saved position: the system's place, the requested size", "mapZoom=750.0\r\n",
       "windowX=0\r\nwindowY=0\r\nwindowWidth=640\r\nwindowHeight=480\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::GameFolder folder;
    folder.WriteSettings(c.saved);
    const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(standin::CloseByUser(id));
    for (int i = 0; i < 200 && ORVIK_IsWindowOpen(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(ORVIK_IsWindowOpen(id));
    EXPECT_EQ(folder.ReadSettings().rfind(c.placed, 0), 0u) << folder.ReadSettings();
    ORVIK_DestroyWindow(id);
  }
  EXPECT_EQ(standin::RunningWindowThreads(), 0);
}

// A press the game holds as the window closes gets its release, queued before the window reads as
// closed: a game that polls until then sees every drag end.
TEST(WindowLife, TheGamesHeldPressesAreReleasedBeforeTheWindowReadsAsClosed) {
  const struct {
    const char* name;
    bool left, right;
    std::vector<int32_t> kinds;  // the records polled once the window reads as closed
  } cases[] = {
      {"nothing held", false, false, {}},
      {"the left button held", true, false, {1, 2}},
      {"both held", true, true, {1, 3, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::GameFolder folder;
    const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
    ASSERT_NE(id, 0);
    WindowStatePtr state = Registry().Find(id);
    ASSERT_TRUE(state);
    // The window thread waits for the close; its pointer is the test's until then.
    const PointerAt at{320.0f, 240.0f, 640, 480};
    if (c.left) RouteButton(*state, MouseButton::Left, true, at);
    if (c.right) RouteButton(*state, MouseButton::Right, true, at);
    ASSERT_TRUE(standin::CloseByUser(id));
    for (int i = 0; i < 400 && ORVIK_IsWindowOpen(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(ORVIK_IsWindowOpen(id));
    InputEvent events[8];
    const int n = ORVIK_PollInputEvents(id, events, 8);
    std::vector<int32_t> kinds;
    for (int i = 0; i < n; ++i) kinds.push_back(events[i].kind);
    EXPECT_EQ(kinds, c.kinds);
    ORVIK_DestroyWindow(id);
    EXPECT_FALSE(state->pointer->mouse.AnyDown());
  }
  EXPECT_EQ(standin::RunningWindowThreads(), 0);
}

}  // namespace
}  // namespace orvik
