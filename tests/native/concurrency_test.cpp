// Several game, window and render threads using the registry and the records at once. Run under
// ThreadSanitizer and AddressSanitizer (leaks included), this is where lifetime faults show.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "plugin/orvik_api.h"
#include "plugin/pointer_route.h"
#include "plugin/remote_input.h"
#include "plugin/window_events.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik {
namespace {

TEST(Concurrency, CreatorsDestroyersSettersPollersAndFramesTogether) {
  testing::GameFolder folder;
  folder.MakeSettingsFolder();
  std::atomic<bool> stop{false};
  std::atomic<int32_t> newestId{0};
  std::atomic<int> created{0};

  auto runFor = std::chrono::milliseconds(2500);
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {  // game threads: create, use, destroy
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      while (!stop.load()) {
        int32_t id = ORVIK_CreateWindow(u"Stress", 320 + t, 240);
        if (id <= 0) continue;
        created.fetch_add(1);
        newestId.store(id);
        ORVIK_SetLocationList(id, u"A\nB\nC");
        ORVIK_SetStatusText(id, u"busy \u2014 now");
        if (random() % 2)
          ORVIK_DestroyWindow(id);
        else
          std::thread([id] { ORVIK_DestroyWindow(id); }).join();
      }
    });
  }
  threads.emplace_back([&] {  // a poller and setter that races the destroyers for the newest id
    InputEvent events[32];
    while (!stop.load()) {
      int32_t id = newestId.load();
      ORVIK_PollInputEvents(id, events, 32);
      ORVIK_SetMapZoom(id, 2.0f);
      ORVIK_SetLocoList(id, u"L1\nL2");
      int32_t w, h;
      ORVIK_GetWindowSize(id, &w, &h);
    }
  });
  threads.emplace_back([&] {  // a "render thread": looks records up and works on them
    while (!stop.load()) {
      WindowStatePtr state = Registry().Find(newestId.load());
      if (!state) continue;
      PushCommand(*state, OverlayCommand::SetRotation, 1.0f);
      auto names = state->locationNames.Lock();
      if (!names->names.empty()) PushCommand(*state, OverlayCommand::JumpToLocation, 0.0f);
      ORVIK_GetRenderEventFunc()(newestId.load());
    }
  });
  threads.emplace_back([&] {  // a producer of input on whatever record is newest
    RemotePointer move;
    move.kind = RemotePointer::Kind::Move;
    move.source = 1;
    move.x = 0.5f;
    move.y = 0.5f;
    while (!stop.load()) {
      if (WindowStatePtr state = Registry().Find(newestId.load())) {
        PushEvent(*state, InputEvent{0, 0.5f, 0.5f, 0.0f});
        // Routed by the record's own window thread, through the overlay's ring and footprint too.
        DeliverRemotePointer(*state, move);
      }
    }
  });
  std::this_thread::sleep_for(runFor);
  stop.store(true);
  for (auto& thread : threads) thread.join();

  EXPECT_GT(created.load(), 10);
  for (int i = 0; i < 300 && standin::RunningWindowThreads() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(standin::RunningWindowThreads(), 0);
  EXPECT_EQ(Registry().Count(), 0u);
}

}  // namespace
}  // namespace orvik
