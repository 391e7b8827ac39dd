// Window ids, creation failures, destruction, and what every export does for ids that are not open.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "plugin/orvik_api.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik {
namespace {

using standin::CreationOutcome;

// Each field starts at -7, a value no test expects back, so a field the export leaves unwritten
// fails the comparison instead of passing as a default.
struct Persisted {
  int32_t follow = -7, sync = -7;
  float rotation = -7, zoom = -7;
};
Persisted Read(int32_t id) {
  Persisted p;
  ORVIK_GetPersistedState(id, &p.follow, &p.sync, &p.rotation, &p.zoom);
  return p;
}

class Registry : public ::testing::Test {
 protected:
  void TearDown() override {
    standin::SetCreationOutcome(CreationOutcome::Created);
    standin::SetClassRegistrationFails(false);
  }
  testing::GameFolder folder_;
};

TEST_F(Registry, IdsCountUpAndFailedCreationsRetireTheirId) {
  EXPECT_EQ(ORVIK_CreateWindow(u"One", 640, 480), 1);
  EXPECT_EQ(ORVIK_CreateWindow(u"Two", 640, 480), 2);
  // This creation uses up id 3 although it returns 0. The class failure below comes before an id
  // is taken, so the next success gets 4, not 5.
  standin::SetCreationOutcome(CreationOutcome::Fails);
  EXPECT_EQ(ORVIK_CreateWindow(u"Three", 640, 480), 0);
  EXPECT_EQ(orvik::Registry().Find(3), nullptr);
  standin::SetClassRegistrationFails(true);
  EXPECT_EQ(ORVIK_CreateWindow(u"No class", 640, 480), 0);  // takes no id
  standin::SetClassRegistrationFails(false);
  standin::SetCreationOutcome(CreationOutcome::Created);
  EXPECT_EQ(ORVIK_CreateWindow(nullptr, 640, 480), 4);
  for (int32_t id : {1, 2, 4}) ORVIK_DestroyWindow(id);
}

TEST_F(Registry, AWindowThatReportsTooLateIsRetiredAndLeftAlone) {
  standin::SetCreationOutcome(CreationOutcome::ReportsLate, 5300);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ORVIK_CreateWindow(u"Late", 640, 480), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
  EXPECT_EQ(orvik::Registry().Find(1), nullptr);
  standin::SetCreationOutcome(CreationOutcome::Created);
  // The late thread finds nobody waiting and ends on its own.
  for (int i = 0; i < 200 && standin::RunningWindowThreads() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above gives up after 200 waits of 10 ms, about two seconds, so a thread that hangs is
  // caught here.
  EXPECT_EQ(standin::RunningWindowThreads(), 0);
  EXPECT_EQ(ORVIK_CreateWindow(u"Next", 640, 480), 2);
  ORVIK_DestroyWindow(2);
}

TEST_F(Registry, UnknownIdsGiveTheDocumentedDefaults) {
  const int32_t open = ORVIK_CreateWindow(u"Open", 640, 480);
  const int32_t destroyed = ORVIK_CreateWindow(u"Gone", 640, 480);
  ORVIK_DestroyWindow(destroyed);
  // Zero is also what a failed creation returns; the others are a negative id, one that was open,
  // and two never handed out.
  for (int32_t id : {0, -1, destroyed, 999, INT32_MAX}) {
    int32_t w = -7, h = -7;
    ORVIK_GetWindowSize(id, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(ORVIK_IsWindowOpen(id));
    EXPECT_FALSE(ORVIK_IsFrameDue(id));
    Persisted p = Read(id);
    EXPECT_EQ(p.follow, 0);
    EXPECT_EQ(p.sync, 0);
    EXPECT_EQ(p.rotation, 0.0f);
    EXPECT_EQ(p.zoom, 500.0f);
    // Setters and destroy do nothing, and never reach the open window.
    ORVIK_SetMapZoom(id, 1.0f);
    ORVIK_SetFollowPlayer(id, true);
    // The texture argument is just the address of a local integer, so the id has to be turned away
    // before the pointer is used as a texture.
    ORVIK_SetFrameTexture(id, &w, 0, 0, 1, 1);
    ORVIK_SetStatusText(id, u"x");
    ORVIK_SetLocoList(id, u"x");
    ORVIK_SetLocationList(id, u"x");
    ORVIK_DestroyWindow(id);
  }
  // The loop sent zoom 1.0 and follow true to other ids; the open window must still show 500 and
  // 0.
  EXPECT_EQ(Read(open).zoom, 500.0f);
  EXPECT_EQ(Read(open).follow, 0);
  ORVIK_DestroyWindow(open);
}

TEST_F(Registry, PersistedStateComesFromTheSettingsFileAtOnce) {
  // The file is written before the window exists and has no sync entry, so sync reads 0 below
  // while the other three come from the file.
  folder_.WriteSettings("mapZoom=750.0\r\nfollowPlayer=1\r\nmapRotation=45.50\r\n");
  const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  Persisted p = Read(id);
  EXPECT_EQ(p.follow, 1);
  EXPECT_EQ(p.sync, 0);
  EXPECT_EQ(p.rotation, 45.5f);
  EXPECT_EQ(p.zoom, 750.0f);
  ORVIK_SetMapSyncPlayer(id, true);
  ORVIK_SetMapZoom(id, 1200.5f);
  p = Read(id);
  EXPECT_EQ(p.sync, 1);
  EXPECT_EQ(p.zoom, 1200.5f);
  // Null out-pointers are skipped, the others still written.
  float zoom = 0;
  ORVIK_GetPersistedState(id, nullptr, nullptr, nullptr, &zoom);
  EXPECT_EQ(zoom, 1200.5f);
  ORVIK_GetWindowSize(id, nullptr, nullptr);
  ORVIK_DestroyWindow(id);
}

TEST_F(Registry, AUserClosedWindowReportsClosedAndNoSizeAndIsFreedByDestroy) {
  folder_.MakeSettingsFolder();
  const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  EXPECT_TRUE(ORVIK_IsWindowOpen(id));
  int32_t w = 0, h = 0;
  ORVIK_GetWindowSize(id, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  ORVIK_SetMapZoom(id, 321.0f);
  ASSERT_TRUE(standin::CloseByUser(id));
  // Waits about one second at most. Find is dereferenced unchecked, which relies on a user's close
  // leaving the record registered until ORVIK_DestroyWindow.
  for (int i = 0; i < 200 && orvik::Registry().Find(id)->windowOpen.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(ORVIK_IsWindowOpen(id));
  EXPECT_FALSE(ORVIK_IsFrameDue(id));  // closed but still registered: nothing to compose
  // w and h still hold 640 and 480 here, so the zeros below must have been written by this call.
  ORVIK_GetWindowSize(id, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // Nothing waits between windowOpen turning false and this read, so the settings must be saved
  // before the flag is cleared.
  EXPECT_NE(folder_.ReadSettings().find("mapZoom=321.0\r\n"), std::string::npos);
  EXPECT_EQ(Read(id).zoom, 321.0f);  // still registered, still readable
  ORVIK_DestroyWindow(id);
  ORVIK_DestroyWindow(id);
  EXPECT_EQ(orvik::Registry().Find(id), nullptr);
  EXPECT_FALSE(ORVIK_IsWindowOpen(id));
}

TEST_F(Registry, DestroyClosesTheWindowSavesAndEndsItsThread) {
  folder_.MakeSettingsFolder();
  const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  // A weak pointer keeps the test from owning the record, so expired() below shows that the
  // registry and the window's thread have both let go.
  std::weak_ptr<WindowState> record = orvik::Registry().Find(id);
  ORVIK_SetMapRotation(id, 90.0f);
  ORVIK_DestroyWindow(id);
  EXPECT_NE(folder_.ReadSettings().find("mapRotation=90.00\r\n"), std::string::npos);
  // There is no polling here: the thread must have ended by the time ORVIK_DestroyWindow returns.
  EXPECT_EQ(standin::RunningWindowThreads(), 0);
  EXPECT_TRUE(record.expired());
}

TEST_F(Registry, OnlyTheRecordAnIdMapsToNowIsStillRegistered) {
  const int32_t id = ORVIK_CreateWindow(u"Map", 640, 480);
  // Holding the record keeps it alive past the destroy, so the last check fails on registration
  // alone and not on a dangling address.
  const WindowStatePtr record = orvik::Registry().Find(id);
  const WindowState other;
  EXPECT_TRUE(orvik::Registry().IsRegistered(id, record.get()));
  EXPECT_FALSE(orvik::Registry().IsRegistered(id, &other));
  EXPECT_FALSE(orvik::Registry().IsRegistered(id + 1, record.get()));
  bool ran = false;
  EXPECT_FALSE(orvik::Registry().WhileRegistered(id, &other, [&](WindowState&) { ran = true; }));
  EXPECT_FALSE(ran);
  ORVIK_DestroyWindow(id);
  EXPECT_FALSE(orvik::Registry().IsRegistered(id, record.get()));
}

TEST_F(Registry, TheRenderEventFunctionIsFixed) {
  EXPECT_NE(ORVIK_GetRenderEventFunc(), nullptr);
  EXPECT_EQ(ORVIK_GetRenderEventFunc(), ORVIK_GetRenderEventFunc());
  ORVIK_GetRenderEventFunc()(12345);  // an unknown id does nothing
}

}  // namespace
}  // namespace orvik
