// The one-shot handshake between a creating call and its window thread.
// The waiter may give up; a late signal is then refused, so the thread knows to close its window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "plugin/guarded.h"

namespace orvik {

// What the thread reported, and whether the waiter gave up first.
struct ReadyOutcome {
  bool signalled = false;
  bool created = false;
  bool abandoned = false;
};

class ReadyEvent {
 public:
  // Reports the outcome once. False when the waiter has already given up.
  bool Signal(bool created) {
    auto outcome = outcome_.Lock();
    if (outcome->abandoned || outcome->signalled) return false;
    outcome->signalled = true;
    outcome->created = created;
    signal_.notify_all();
    return true;
  }

  // Waits at most `timeoutMs` for the outcome. True only when the thread reported a created window
  // in time; after a timeout the event is abandoned and refuses a late signal.
  bool WaitCreated(uint32_t timeoutMs) {
    auto outcome = outcome_.Lock();
    outcome.WaitFor(signal_, std::chrono::milliseconds(timeoutMs), [](const ReadyOutcome& o) { return o.signalled; });
    if (!outcome->signalled) outcome->abandoned = true;
    return outcome->signalled && outcome->created;
  }

 private:
  Guarded<ReadyOutcome> outcome_;
  std::condition_variable signal_;  // notified under outcome_'s lock
};

}  // namespace orvik
