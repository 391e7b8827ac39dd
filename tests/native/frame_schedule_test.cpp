// The pacing arithmetic: the interval a setting gives on a display, the schedule's average and its
// answer to slow and stalling games, the promise to a game that asked, and the latency gate.
#include "plugin/frame_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace orvik;

namespace {

constexpr int64_t kSecond = 1000000000;

TEST(FrameInterval, NeverFasterThanTheDisplayAndSixtyWhenTheSystemSaysNothing) {
  const struct {
    int32_t setting;
    int32_t displayMilliHz;
    int64_t intervalNs;
  } cases[] = {
      {0, 60000, 16666666},   {30, 60000, 33333333}, {15, 60000, 66666666},  {0, 144000, 6944444},
      {30, 144000, 33333333}, {30, 24000, 41666666}, {15, 24000, 66666666},  {0, 59940, 16683350},
      {0, 0, 16666666},       {30, 0, 33333333},     {0, -5, 16666666},      {0, 999, 16666666},
      {45, 60000, 16666666},  {-1, 60000, 16666666}, {0, 2000000, 16666666},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameIntervalNs(c.setting, c.displayMilliHz), c.intervalNs) << c.setting << " at " << c.displayMilliHz;
  }
}

// Render events at a steady period for `seconds`, each composed when due; returns the composed count.
int ComposedOver(int64_t eventPeriodNs, int64_t intervalNs, int seconds) {
  FrameSchedule schedule;
  int composed = 0;
  for (int64_t now = kSecond; now < kSecond + seconds * kSecond; now += eventPeriodNs) {
    if (!schedule.IsDue(now)) continue;
    schedule.Composed(now, intervalNs);
    ++composed;
  }
  return composed;
}

TEST(FrameSchedule, KeepsTheAverageAndComposesEveryFrameOfASlowerGame) {
  const int64_t display = FrameIntervalNs(0, 60000);
  const struct {
    int64_t eventPeriodNs;
    int64_t intervalNs;
    int perSecondLow, perSecondHigh;
  } cases[] = {
      {kSecond / 290, display, 59, 61},                     // a 1 ms game: 290 events a second
      {kSecond / 100, display, 59, 61},                     // 100 a second: 60, not 50
      {kSecond / 70, display, 59, 61},                      // just above the rate
      {kSecond / 61, display, 59, 61},                      //
      {kSecond / 59, display, 58, 59},                      // slower than the rate: every event
      {kSecond / 40, display, 39, 40},                      //
      {kSecond / 290, FrameIntervalNs(30, 60000), 29, 31},  //
      {kSecond / 290, FrameIntervalNs(15, 60000), 14, 16},  //
      {kSecond / 20, FrameIntervalNs(30, 60000), 19, 20},   // slower than "30"
  };
  constexpr int kSeconds = 10;
  for (const auto& c : cases) {
    const int composed = ComposedOver(c.eventPeriodNs, c.intervalNs, kSeconds);
    EXPECT_GE(composed, c.perSecondLow * kSeconds) << c.eventPeriodNs << " / " << c.intervalNs;
    EXPECT_LE(composed, c.perSecondHigh * kSeconds + 1) << c.eventPeriodNs << " / " << c.intervalNs;
  }
}

TEST(FrameSchedule, AStallOwesNoBurstAfterwards) {
  const int64_t interval = FrameIntervalNs(0, 60000);
  FrameSchedule schedule;
  int64_t now = kSecond;
  schedule.Composed(now, interval);
  now += 2 * kSecond;  // the game stalls for two seconds, then runs at 1 ms a frame
  int composedInFirstInterval = 0;
  for (int64_t t = now; t < now + interval; t += 1000000) {
    if (!schedule.IsDue(t)) continue;
    schedule.Composed(t, interval);
    ++composedInFirstInterval;
  }
  EXPECT_EQ(composedInFirstInterval, 1);
}

TEST(FrameSchedule, APromiseIsKeptOnce) {
  FrameSchedule schedule;
  EXPECT_FALSE(schedule.TakePromise());
  schedule.Promise();
  schedule.Promise();
  EXPECT_TRUE(schedule.TakePromise());
  EXPECT_FALSE(schedule.TakePromise());
}

// A stand-in for a latency object: a count of signals, taken one at a time as a wait with no timeout
// takes them, and a count of the looks at it.
struct FakeWaitable {
  int signals = 0;
  int looks = 0;
};
bool TakeFakeSignal(void* waitable) {
  auto* fake = static_cast<FakeWaitable*>(waitable);
  ++fake->looks;
  if (fake->signals == 0) return false;
  --fake->signals;
  return true;
}

TEST(LatencyGate, ASignalIsKeptUntilAPresentSpendsIt) {
  Guarded<LatencyGate> gate;
  EXPECT_TRUE(PassLatencyGate(gate, &TakeFakeSignal));  // no object: the chain offers none

  FakeWaitable fake;
  gate.Lock()->waitable = std::shared_ptr<void>(&fake, [](void*) {});
  EXPECT_FALSE(PassLatencyGate(gate, &TakeFakeSignal));  // not signalled: not due
  EXPECT_FALSE(PassLatencyGate(gate, &TakeFakeSignal));

  fake.signals = 1;
  EXPECT_TRUE(PassLatencyGate(gate, &TakeFakeSignal));  // the game's question takes it
  const int looks = fake.looks;
  EXPECT_TRUE(PassLatencyGate(gate, &TakeFakeSignal));   // the render event (or one that presented
  EXPECT_TRUE(PassLatencyGate(gate, &TakeFakeSignal));   // nothing) finds it still there
  EXPECT_EQ(fake.looks, looks);                          // without looking at the object again
  SpendLatencySignal(gate);                              // a present
  EXPECT_FALSE(PassLatencyGate(gate, &TakeFakeSignal));  // and there was only one
  EXPECT_EQ(fake.signals, 0);
}

}  // namespace
