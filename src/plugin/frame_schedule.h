// When a window's next frame is due: its rate (the display's, or the player's choice), the time of the
// next due frame kept so that the average rate holds, and the one frame promised to a game that asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "plugin/guarded.h"

namespace orvik {

// The player's choices in the "Map frame rate" menu, as the settings file's `mapFrameRate` holds them.
// Any other value reads as the display's rate.
inline constexpr int32_t kDisplayFrameRate = 0;
inline constexpr int32_t kChoosableFrameRates[] = {kDisplayFrameRate, 30, 15};

// What a display's rate reads as when the system reports none (or nonsense), in millihertz.
inline constexpr int32_t kFallbackRefreshMilliHz = 60000;

// The time between two composed frames for a window whose setting is `mapFrameRate` on a display at
// `displayMilliHz`: never faster than the display, whatever the setting.
int64_t FrameIntervalNs(int32_t mapFrameRate, int32_t displayMilliHz);

// A window's frame-latency object (the flip chain's waitable) and whether one signal of it is taken and
// not yet spent on a frame. Taking a signal uses it up, so a signal taken by the game's question is kept
// here for the render event that follows. Each lock is held only for one look at the object.
struct LatencyGate {
  std::shared_ptr<void> waitable;  // closed with the last reference; empty: the chain offers none
  bool signalTaken = false;
};

// Asks whether a waitable is signalled, taking the signal when it is (WaitForSingleObject with 0).
using SignalProbe = bool (*)(void* waitable);

// True when the gate lets a frame through now: it has no object, or a signal is already taken, or the
// object is signalled (whose signal is then taken and kept until a present spends it: a frame that
// ends without presenting must not lose it, since only a present brings the next one).
bool PassLatencyGate(Guarded<LatencyGate>& gate, SignalProbe probe);
void SpendLatencySignal(Guarded<LatencyGate>& gate);

// Every time here is nanoseconds on one steady clock. The render thread moves the schedule; the game's
// thread may read it and place a promise at any time.
class FrameSchedule {
 public:
  // True when a frame at `now` is due at the window's current interval.
  bool IsDue(int64_t now) const { return now >= nextDue_.load(std::memory_order_relaxed); }

  // A frame was composed at `now`: the next is due one interval after the one this frame stood for,
  // so that frames late by part of an interval are made up and the average holds; when that time has
  // passed already (a game slower than the rate, a pause, a slow frame) the count starts afresh, one
  // interval after `now`, and nothing is owed.
  void Composed(int64_t now, int64_t interval);

  // A game that was told "due" gets the next render event composed even when another event came first.
  void Promise() { promised_.store(true, std::memory_order_relaxed); }
  bool TakePromise() { return promised_.exchange(false, std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> nextDue_{0};
  std::atomic<bool> promised_{false};
};

}  // namespace orvik
