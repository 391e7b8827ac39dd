// The one-shot handshake between a creating call and its window thread.
// The waiter may give up; a late signal is then refused, so the thread knows to close its window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvik {

class ReadyEvent {
 public:
  // Reports the outcome once. False when the waiter has already given up.
  bool Signal(bool created) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_ || signalled_) return false;
    signalled_ = true;
    created_ = created;
    signal_.notify_all();
    return true;
  }

  // Waits at most `timeoutMs` for the outcome. True only when the thread reported a created window
  // in time; after a timeout the event is abandoned and refuses a late signal.
  bool WaitCreated(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    signal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; });
    if (!signalled_) abandoned_ = true;
    return signalled_ && created_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool signalled_ = false;  // guarded by mutex_
  bool created_ = false;    // guarded by mutex_
  bool abandoned_ = false;  // guarded by mutex_
};

}  // namespace orvik
