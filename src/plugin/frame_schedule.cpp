// The pacing arithmetic and the latency gate, kept apart from any graphics API so that the native tests
// run them under the sanitizers.
#include "plugin/frame_schedule.h"

#include <algorithm>
#include <utility>

namespace orvik {

int64_t FrameIntervalNs(int32_t mapFrameRate, int32_t displayMilliHz) {
  // Below 1 Hz or above 1 kHz a reported rate is not a display's.
  if (displayMilliHz < 1000 || displayMilliHz > 1000000) displayMilliHz = kFallbackRefreshMilliHz;
  int32_t milliHz = displayMilliHz;
  for (int32_t choice : kChoosableFrameRates) {
    if (choice != kDisplayFrameRate && choice == mapFrameRate) milliHz = std::min(displayMilliHz, choice * 1000);
  }
  return 1000000000000LL / milliHz;
}

bool PassLatencyGate(Guarded<LatencyGate>& gate, SignalProbe probe) {
  auto latency = gate.Lock();
  if (!latency->waitable) return true;
  if (!latency->signalTaken) latency->signalTaken = probe(latency->waitable.get());
  return latency->signalTaken;
}

void SpendLatencySignal(Guarded<LatencyGate>& gate) { gate.Lock()->signalTaken = false; }

void AdoptLatencyObject(Guarded<LatencyGate>& gate, std::shared_ptr<void> waitable) {
  auto latency = gate.Lock();
  latency->waitable = std::move(waitable);
  latency->signalTaken = false;
}

namespace {

// How much the usual gap between events moves towards each new one (an eighth), and the longest gap
// that counts (a longer one is a pause, not the game's pace).
constexpr int64_t kGapWeight = 8;
constexpr int64_t kLongestUsualGapIntervals = 2;
// The grid follows a quarter of a frame's offset, while the usual gap is at least 90 % of an interval.
constexpr int64_t kPhaseFollowShare = 4;
constexpr int64_t kFollowFromGapPercent = 90;
// An answer lives for the interval its game frame takes to reach the render thread and one more; a
// true answer makes the window paced by answers for as long.
constexpr int64_t kAnswerLifeIntervals = 2;

}  // namespace

void FrameSchedule::SawEvent(int64_t now, int64_t interval) {
  if (sawEvent_) {
    const int64_t gap = now - lastEvent_;
    if (gap >= 0 && gap <= kLongestUsualGapIntervals * interval) {
      eventGap_ = eventGap_ == 0 ? gap : eventGap_ + (gap - eventGap_) / kGapWeight;
    }
  }
  sawEvent_ = true;
  lastEvent_ = now;
  UpdateDueFrom(interval);
}

FrameSlot FrameSchedule::Take(int64_t now, int64_t interval) {
  const FrameSlot slot{taken_ + 1, target_, last_, dueFrom_};
  const int64_t offset = now - target_;
  if (taken_ == 0 || offset >= interval) {
    target_ = now + interval;  // afresh: nothing is owed for the time before
  } else {
    const bool follows = eventGap_ * 100 >= kFollowFromGapPercent * interval;
    target_ += interval + (follows ? offset / kPhaseFollowShare : 0);
  }
  last_ = now;
  taken_ = slot.number;
  UpdateDueFrom(interval);
  return slot;
}

void FrameSchedule::GiveBack(const FrameSlot& slot) {
  if (slot.number != taken_) return;  // another frame has taken a slot since: it stands
  target_ = slot.targetBefore;
  last_ = slot.lastBefore;
  dueFrom_ = slot.dueFromBefore;
  taken_ = slot.number - 1;
}

void FrameSchedule::UpdateDueFrom(int64_t interval) {
  if (taken_ == 0) {
    dueFrom_ = std::numeric_limits<int64_t>::min();
    return;
  }
  const int64_t early = std::min(interval / 2, eventGap_ / 2);
  dueFrom_ = std::max(target_ - early, last_ + interval * kClosestSlotsPercent / 100);
}

void FrameSchedule::ExpireAnswers(int64_t now) {
  int kept = 0;
  for (int i = 0; i < answerCount_; ++i) {
    if (answers_[i].expiresAt >= now) answers_[kept++] = answers_[i];
  }
  answerCount_ = kept;
}

bool FrameSchedule::MayAnswer(int64_t now) { return Outstanding(now) < kMostAnswers && IsDue(now); }

void FrameSchedule::Answer(int64_t now, int64_t interval) {
  ExpireAnswers(now);
  if (answerCount_ == kMostAnswers) return;
  answers_[answerCount_++] = Given{Take(now, interval), now + kAnswerLifeIntervals * interval};
  answersPaceUntil_ = now + kAnswerLifeIntervals * interval;
}

int FrameSchedule::Outstanding(int64_t now) {
  ExpireAnswers(now);
  return answerCount_;
}

std::optional<FrameSlot> FrameSchedule::TakeAnswer(int64_t now) {
  ExpireAnswers(now);
  if (answerCount_ == 0) return std::nullopt;
  const FrameSlot oldest = answers_[0].slot;
  std::copy(answers_.begin() + 1, answers_.begin() + answerCount_, answers_.begin());
  --answerCount_;
  return oldest;
}

bool FrameSchedule::PacedByAnswers(int64_t now) const { return now < answersPaceUntil_; }

}  // namespace orvik
