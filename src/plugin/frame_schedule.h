// When a window's next frame is due: its rate (the display's, or the player's choice), a schedule of
// frame slots that keeps the average rate and follows the game's own timing, and the answers given to
// a game that asked; also the flip chain's latency gate.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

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
// A new chain's object (or none) replaces the old one's; nothing taken from the old one counts, so the
// frame looks at the new object (PassLatencyGate) before the chain's first present.
void AdoptLatencyObject(Guarded<LatencyGate>& gate, std::shared_ptr<void> waitable);

// A frame slot taken from the schedule, with what the schedule was before it, so that a slot whose
// frame reached nothing can be given back.
struct FrameSlot {
  uint64_t number = 0;  // counts the slots taken, from 1
  int64_t targetBefore = 0;
  int64_t lastBefore = 0;
  int64_t dueFromBefore = 0;
};

// Every time here is nanoseconds on one steady clock. Not thread-safe: the window record guards it.
//
// Each slot stands for a point on a grid one interval apart. A frame may come early by half the time
// between the game's render events (at most half an interval), so that of the events around a grid
// point the nearest is composed: a game at the rate or slower, with the jitter of real frame times,
// gets every frame, and a faster one gets the rate. The grid follows the events' phase a quarter of
// each frame's offset at a time, while the game is not faster than the rate (where following would
// move the rate). A frame more than an interval late starts the grid afresh from itself (a pause, a
// stall): nothing is owed. Two slots are never closer than 40 % of an interval.
class FrameSchedule {
 public:
  static constexpr int kMostAnswers = 2;  // a render thread up to two frames behind the game's
  static constexpr int64_t kClosestSlotsPercent = 40;

  // True when a frame at `now` is due by the schedule.
  bool IsDue(int64_t now) const { return now >= dueFrom_; }

  // Render thread: every render event of the window, composed or not, before its frame is decided.
  // The time between events says how early a frame may be.
  void SawEvent(int64_t now, int64_t interval);

  // A frame at `now` takes the next slot. Returns what gives it back.
  FrameSlot Take(int64_t now, int64_t interval);
  // The frame of `slot` reached nothing: unless a slot was taken since, the schedule is as it was before.
  void GiveBack(const FrameSlot& slot);

  // The game's question at `now`: a true answer is possible (due, and fewer than two outstanding).
  bool MayAnswer(int64_t now);
  // A true answer at `now`: it takes the slot now, and one of the next render events honours it.
  void Answer(int64_t now, int64_t interval);
  // Answers given and neither honoured nor expired at `now`. An answer that no event honours expires
  // two intervals after it was given: the game's frame may take one to reach the render thread.
  int Outstanding(int64_t now);
  // Render thread: the oldest answer outstanding at `now`, which this event honours, or which expires
  // with it when the event is refused.
  std::optional<FrameSlot> TakeAnswer(int64_t now);
  // True while the game paces the window by its questions (a true answer within the last two
  // intervals): a render event with no answer is then not composed by the schedule.
  bool PacedByAnswers(int64_t now) const;

 private:
  struct Given {
    FrameSlot slot;
    int64_t expiresAt = 0;
  };
  void ExpireAnswers(int64_t now);
  void UpdateDueFrom(int64_t interval);

  int64_t target_ = 0;  // the grid point the next slot stands for
  int64_t last_ = 0;    // when the last slot was taken
  int64_t dueFrom_ = std::numeric_limits<int64_t>::min();
  uint64_t taken_ = 0;     // slots taken; 0: none yet
  int64_t eventGap_ = 0;   // the usual time between render events; 0: not known yet
  int64_t lastEvent_ = 0;  // valid once sawEvent_
  bool sawEvent_ = false;
  int64_t answersPaceUntil_ = std::numeric_limits<int64_t>::min();
  std::array<Given, kMostAnswers> answers_{};
  int answerCount_ = 0;
};

}  // namespace orvik
