// A value that can only be reached through a lock on the mutex that sits beside it.
// The type of a field says what guards it: Guarded<T> is "T, guarded by its own mutex".
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace orvik {

template <typename T>
class Guarded {
 public:
  // Holds the lock for as long as the access object lives.
  class Access {
   public:
    Access(std::mutex& mutex, T& value) : lock_(mutex), value_(value) {}
    Access(std::unique_lock<std::mutex> lock, T& value) : lock_(std::move(lock)), value_(value) {}
    T& operator*() const { return value_; }
    T* operator->() const { return &value_; }

    // Waits, the lock given up meanwhile, until `ready(value)` holds; those who change the value
    // notify `changed` while they hold the lock. WaitFor gives up after `timeout` and says whether
    // the value became ready.
    template <typename Ready>
    void Wait(std::condition_variable& changed, Ready ready) {
      changed.wait(lock_, [&] { return ready(value_); });
    }
    template <typename Ready>
    bool WaitFor(std::condition_variable& changed, std::chrono::milliseconds timeout, Ready ready) {
      return changed.wait_for(lock_, timeout, [&] { return ready(value_); });
    }

   private:
    std::unique_lock<std::mutex> lock_;
    T& value_;
  };

  Guarded() = default;
  template <typename... Args>
  explicit Guarded(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Access Lock() { return Access(mutex_, value_); }
  // The access when the lock is free right now; nothing, without waiting, while someone holds it.
  std::optional<Access> TryLock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    return std::optional<Access>(std::in_place, std::move(lock), value_);
  }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace orvik
