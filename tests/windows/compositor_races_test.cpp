// The render thread at full speed against the game thread creating and destroying windows, the user
// closing them and the engine sending device events from a third thread: no crash, no leaked handle,
// thread or device reference.
#include <windows.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "compositor_fixture.h"
#include "plugin/window_waits.h"
#include "process_census.h"

namespace {

using namespace fixture;

constexpr int kCycles = 200;

TEST(CompositorRaces, WindowsCreatedAndDestroyedUnderARenderThreadAtFullSpeedAndDeviceEventsFromAnotherThread) {
  EngineHost host;
  EXPECT_TRUE(host.Start());
  const orvik::host::PluginApi& api = host.Api();
  ComPtr<ID3D11Texture2D> texture = BlockTexture(host, DXGI_FORMAT_R8G8B8A8_UNORM, TexelLayout::Rgba8);
  const ULONG bound = host.DeviceReferences();
  OrvikRenderEventFunc renderEvent = api.getRenderEventFunc();

  // The render thread issues events for the newest window, the one before it (being destroyed or
  // already gone) and an id that never existed, as fast as it can. A round is those three events.
  std::atomic<int32_t> newest{0}, older{0};
  std::atomic<long> frames{0};  // rounds
  host.Render().StartLoop([&] {
    renderEvent(newest.load());
    renderEvent(older.load());
    renderEvent(-7);
    frames.fetch_add(1);
  });
  // The engine's own thread loses and regains its device now and then.
  std::atomic<bool> stop{false};
  std::atomic<int> deviceEvents{0};
  std::thread engineThread([&] {
    while (!stop.load()) {
      host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
      Sleep(3);
      host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
      deviceEvents.fetch_add(1);
      Sleep(20);
    }
  });

  int threadsAtStart = 0;
  int created = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    ForgetSavedPlacement();
    const int32_t id = api.createWindow(u"compositor races", 240 + cycle % 7, 180 + cycle % 5);
    if (id == 0) continue;
    ++created;
    api.setFrameTexture(id, texture.Get(), 0, 0, 1, 1);
    older.store(newest.exchange(id));
    // Let a few frames of this window run into its destruction.
    const long seen = frames.load();
    lab::WaitUntil([&] { return frames.load() > seen + 2; }, 2000);
    if (cycle % 3 == 1) {
      // The user closes it first; frames keep coming for the registered record of a dead window.
      PostMessageW(orvik::host::FindFloatWindow(L"compositor races"), WM_CLOSE, 0, 0);
      lab::WaitUntil(
          [&] {
            int32_t w = 1, h = 1;
            api.getWindowSize(id, &w, &h);
            return w == 0 && h == 0;
          },
          2000);
      const long closedAt = frames.load();
      lab::WaitUntil([&] { return frames.load() > closedAt + 2; }, 2000);
    }
    api.destroyWindow(id);
    // The first cycles warm the process up (classes, driver threads); count from there on.
    if (cycle == 9) threadsAtStart = census::ThreadCount();
  }
  const int threadsAtEnd = census::ThreadCount();
  stop.store(true);
  engineThread.join();
  host.Render().StopLoop();
  std::printf("  %d windows, %ld rounds of render events, %d device losses\n", created, frames.load(),
              deviceEvents.load());
  EXPECT_EQ(created, kCycles);
  EXPECT_GT(frames.load(), kCycles);
  // Every window thread has ended.
  std::printf("  threads: %d after the warm-up, %d at the end\n", threadsAtStart, threadsAtEnd);
  EXPECT_LE(threadsAtEnd, threadsAtStart);
  EXPECT_EQ(orvik::host::FindFloatWindow(L"compositor races"), nullptr);

  // Nothing of the windows is left on the device: after a shutdown it is back where the load left it
  // (the last initialize event rebuilt the shared objects).
  host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
  EXPECT_TRUE(lab::WaitUntil([&] { return host.DeviceReferences() == bound; }, 3000));
  std::printf("  device references: %lu, %lu after the load\n", host.DeviceReferences(), bound);
}

TEST(CompositorRaces, WindowsClosedByTheirUserWhileTheirFramesRunBackToBackCloseWithoutWaitingOnTheFrames) {
  EngineHost host;
  EXPECT_TRUE(host.Start());
  const orvik::host::PluginApi& api = host.Api();
  ComPtr<ID3D11Texture2D> texture = SolidTexture(host, 0x3060A0);
  OrvikRenderEventFunc renderEvent = api.getRenderEventFunc();
  std::atomic<int32_t> current{0};
  // Nothing between two frames of the same window: the pair is free only between them.
  host.Render().StartLoop([&] {
    if (const int32_t id = current.load()) renderEvent(id);
  });
  std::vector<DWORD> closeTimes;
  for (int cycle = 0; cycle < 20; ++cycle) {
    ForgetSavedPlacement();
    const PluginWindow window = OpenWindow(host.Api(), L"compositor back to back", 300, 200, OpenUntil::SizeReported);
    EXPECT_TRUE(window.Valid());
    api.setFrameTexture(window.id, texture.Get(), 0, 0, 1, 1);
    current.store(window.id);
    lab::PumpMessages(30);
    const DWORD start = GetTickCount();
    PostMessageW(window.frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(lab::WaitUntil([&] { return !IsWindow(window.frame); }, 10000));
    closeTimes.push_back(GetTickCount() - start);
    current.store(0);
    api.destroyWindow(window.id);
  }
  host.Render().StopLoop();
  std::sort(closeTimes.begin(), closeTimes.end());
  std::printf("  close under back-to-back frames: median %lu ms, slowest %lu ms\n", closeTimes[closeTimes.size() / 2],
              closeTimes.back());
  // A close that queued for the pair behind the frames would take as long as the frames keep coming;
  // the game's destroy call stops waiting for a window thread after kThreadEndWaitMs, so every close
  // must be over within that.
  EXPECT_LT(closeTimes.back(), orvik::kThreadEndWaitMs);
}

}  // namespace
