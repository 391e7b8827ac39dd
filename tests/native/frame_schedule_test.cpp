// The pacing arithmetic: the interval a setting gives on a display, the schedule's frames for games at,
// below and above the rate (with the jitter of real frame times), after a stall, and the latency gate.
#include "plugin/frame_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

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

constexpr int64_t kMs = 1000000;
constexpr int64_t kUs = 1000;
const int64_t kSixtyHz = FrameIntervalNs(0, 60000);

// What a run of render events made of the schedule: how many were composed, and the closest two.
struct Composition {
  int composed = 0;
  int64_t closestNs = INT64_MAX;
};

// Each event composed when the schedule has it due, as the render event asks it.
Composition Schedule(const std::vector<int64_t>& events, int64_t intervalNs) {
  FrameSchedule schedule;
  Composition run;
  int64_t previous = -1;
  for (int64_t now : events) {
    schedule.SawEvent(now, intervalNs);
    if (!schedule.IsDue(now)) continue;
    schedule.Take(now, intervalNs);
    ++run.composed;
    if (previous >= 0) run.closestNs = std::min(run.closestNs, now - previous);
    previous = now;
  }
  return run;
}

// `count` event times one `periodNs` apart from a second on, each moved by `offset(k)`.
template <typename Offset>
std::vector<int64_t> Events(int count, int64_t periodNs, Offset offset) {
  std::vector<int64_t> times;
  for (int k = 0; k < count; ++k) times.push_back(kSecond + k * periodNs + offset(k));
  return times;
}
std::vector<int64_t> Steady(int count, int64_t periodNs) {
  return Events(count, periodNs, [](int) { return int64_t{0}; });
}
// Each event moved by an amount drawn evenly from [low, high], from a fixed seed.
std::vector<int64_t> Jittered(int count, int64_t periodNs, int64_t low, int64_t high, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> jitter(low, high);
  return Events(count, periodNs, [&](int) { return jitter(random); });
}

// Frame times of `periodNs`, each longer or shorter by an amount drawn evenly from [low, high]: a game
// that keeps its own time, so the drift adds up.
std::vector<int64_t> Drifting(int count, int64_t periodNs, int64_t low, int64_t high, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> jitter(low, high);
  std::vector<int64_t> times{kSecond};
  while (static_cast<int>(times.size()) < count) times.push_back(times.back() + periodNs + jitter(random));
  return times;
}

constexpr int64_t kPeriod5994 = 16683350;  // 59.94 frames a second

TEST(FrameSchedule, AGameAtTheRateOrSlowerGetsEveryFrameWithTheJitterOfRealFrameTimes) {
  const int64_t quarter = kSixtyHz / 4;
  const struct {
    const char* name;
    std::vector<int64_t> events;
  } cases[] = {
      {"60 a second in lockstep, one event a second 0.3 ms late",
       Events(600, kSixtyHz, [](int k) { return k % 60 == 30 ? 300 * kUs : 0; })},
      {"60 a second in lockstep, one event a second 0.05 ms late",
       Events(600, kSixtyHz, [](int k) { return k % 60 == 30 ? 50 * kUs : 0; })},
      {"60 a second in lockstep, one event a second 0.3 ms late, the grid started by one of them",
       Events(600, kSixtyHz, [](int k) { return k % 60 == 0 ? 300 * kUs : 0; })},
      {"60 a second in lockstep, one event a second 0.05 ms late, the grid started by one of them",
       Events(600, kSixtyHz, [](int k) { return k % 60 == 0 ? 50 * kUs : 0; })},
      {"60 a second in lockstep, after a 100 ms stall the first event 0.3 ms late",
       Events(600, kSixtyHz,
              [](int k) { return (k >= 300 ? 100 * kMs : 0) + (k == 300 || k % 60 == 30 ? 300 * kUs : 0); })},
      {"60 a second in lockstep after one 20 ms hitch",
       Events(600, kSixtyHz, [](int k) { return k >= 300 ? 20 * kMs : 0; })},
      {"59.94 a second on 60 Hz, every 7th event 0.3 ms late",
       Events(600, kPeriod5994, [](int k) { return k % 7 == 3 ? 300 * kUs : 0; })},
      {"59.94 a second on 60 Hz, every 7th event 0.3 ms late, the grid started by one of them",
       Events(600, kPeriod5994, [](int k) { return k % 7 == 0 ? 300 * kUs : 0; })},
      {"60 a second, each event 0.3 ms early to 0.3 ms late at random",
       Jittered(600, kSixtyHz, -300 * kUs, 300 * kUs, 1)},
      {"60 a second, each event up to 0.3 ms late at random", Jittered(600, kSixtyHz, 0, 300 * kUs, 2)},
      {"60 a second, each frame 0.3 ms shorter to 0.3 ms longer at random",
       Drifting(600, kSixtyHz, -300 * kUs, 300 * kUs, 9)},
      {"60 a second, each frame up to 0.3 ms longer at random", Drifting(600, kSixtyHz, 0, 300 * kUs, 10)},
      {"60 a second, each event up to a quarter interval early or late",
       Jittered(6000, kSixtyHz, -quarter, quarter, 3)},
      {"the same, another seed", Jittered(6000, kSixtyHz, -quarter, quarter, 4)},
      {"59.94 a second on 60 Hz, up to a quarter interval early or late",
       Jittered(6000, kPeriod5994, -quarter, quarter, 5)},
      {"30 a second on 60 Hz, up to a quarter interval early or late",
       Jittered(3000, 2 * kSixtyHz, -quarter, quarter, 6)},
      {"59 a second on 60 Hz, steady", Steady(590, kSecond / 59)},
      {"40 a second on 60 Hz, steady", Steady(400, kSecond / 40)},
  };
  for (const auto& c : cases) {
    const Composition run = Schedule(c.events, kSixtyHz);
    EXPECT_EQ(run.composed, static_cast<int>(c.events.size())) << c.name;
  }
}

TEST(FrameSchedule, AFasterGameGetsTheRateOnAverageAndNoTwoFramesCloserThanTwoFifthsOfAnInterval) {
  const struct {
    const char* name;
    std::vector<int64_t> events;
    int64_t intervalNs;
    int perSecondLow, perSecondHigh;
  } cases[] = {
      {"100 events a second on 60 Hz", Steady(1000, kSecond / 100), kSixtyHz, 58, 62},
      {"144 events a second on 60 Hz", Steady(1440, kSecond / 144), kSixtyHz, 58, 62},
      {"100 events a second on 60 Hz, up to a quarter of their own period early or late",
       Jittered(1000, kSecond / 100, -kSecond / 400, kSecond / 400, 7), kSixtyHz, 58, 62},
      {"144 events a second on 60 Hz, up to a quarter of their own period early or late",
       Jittered(1440, kSecond / 144, -kSecond / 576, kSecond / 576, 8), kSixtyHz, 58, 62},
      {"290 events a second on 60 Hz (a 1 ms game)", Steady(2900, kSecond / 290), kSixtyHz, 59, 61},
      {"70 events a second on 60 Hz", Steady(700, kSecond / 70), kSixtyHz, 59, 61},
      {"61 events a second on 60 Hz", Steady(610, kSecond / 61), kSixtyHz, 59, 61},
      {"290 events a second with the rate set to 30", Steady(2900, kSecond / 290), FrameIntervalNs(30, 60000), 29, 31},
      {"290 events a second with the rate set to 15", Steady(2900, kSecond / 290), FrameIntervalNs(15, 60000), 14, 16},
      {"20 events a second with the rate set to 30 (slower: every event)", Steady(200, kSecond / 20),
       FrameIntervalNs(30, 60000), 20, 20},
  };
  constexpr int kSeconds = 10;
  for (const auto& c : cases) {
    const Composition run = Schedule(c.events, c.intervalNs);
    EXPECT_GE(run.composed, c.perSecondLow * kSeconds) << c.name;
    EXPECT_LE(run.composed, c.perSecondHigh * kSeconds + 1) << c.name;
    EXPECT_GE(run.closestNs * 5, c.intervalNs * 2) << c.name;
  }
}

TEST(FrameSchedule, AStallOwesNoBurstAfterwards) {
  const int64_t interval = kSixtyHz;
  FrameSchedule schedule;
  int64_t now = kSecond;
  schedule.SawEvent(now, interval);
  schedule.Take(now, interval);
  now += 2 * kSecond;  // the game stalls for two seconds, then runs at 1 ms a frame
  int composedInFirstInterval = 0;
  for (int64_t t = now; t < now + interval; t += 1000000) {
    schedule.SawEvent(t, interval);
    if (!schedule.IsDue(t)) continue;
    schedule.Take(t, interval);
    ++composedInFirstInterval;
  }
  EXPECT_EQ(composedInFirstInterval, 1);
}

TEST(FrameSchedule, ASlotGivenBackIsDueAgainUnlessAnotherWasTakenSince) {
  FrameSchedule schedule;
  schedule.SawEvent(kSecond, kSixtyHz);
  schedule.Take(kSecond, kSixtyHz);
  const int64_t next = kSecond + kSixtyHz;
  schedule.SawEvent(next, kSixtyHz);
  const FrameSlot slot = schedule.Take(next, kSixtyHz);
  EXPECT_FALSE(schedule.IsDue(next + kMs));
  schedule.GiveBack(slot);  // its frame reached nothing (still drawing, say)
  EXPECT_TRUE(schedule.IsDue(next + kMs));

  const FrameSlot first = schedule.Take(next + kMs, kSixtyHz);
  schedule.Take(next + kSixtyHz, kSixtyHz);  // a later frame took a slot meanwhile
  schedule.GiveBack(first);                  // the older one's failure changes nothing now
  EXPECT_FALSE(schedule.IsDue(next + kSixtyHz + kMs));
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

// The order of a frame on a chain made in that frame: the event looks before the chain exists (no
// object yet), the chain brings its object, and the frame looks again before the chain's first present.
TEST(LatencyGate, AChainMadeInTheFrameHasItsObjectLookedAtBeforeItsFirstPresent) {
  Guarded<LatencyGate> gate;
  FakeWaitable old;
  old.signals = 1;
  gate.Lock()->waitable = std::shared_ptr<void>(&old, [](void*) {});
  EXPECT_TRUE(PassLatencyGate(gate, &TakeFakeSignal));  // the old chain's signal, taken by the event

  for (const int signals : {0, 1}) {
    FakeWaitable fresh;
    fresh.signals = signals;
    AdoptLatencyObject(gate, std::shared_ptr<void>(&fresh, [](void*) {}));       // the chain is rebuilt
    EXPECT_EQ(PassLatencyGate(gate, &TakeFakeSignal), signals == 1) << signals;  // before the first present
    EXPECT_EQ(fresh.looks, 1) << signals;
    EXPECT_EQ(fresh.signals, 0) << signals;
  }
  AdoptLatencyObject(gate, nullptr);  // a blt-model chain offers none: nothing to wait for
  EXPECT_TRUE(PassLatencyGate(gate, &TakeFakeSignal));
}

}  // namespace
