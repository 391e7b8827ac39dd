// A field that one thread alone touches, with that thread named in its type as Guarded<T> names its
// lock: nothing checks it at run time, but the type tells the reader, and a search finds them all.
#pragma once

#include <utility>

namespace orvik {

enum class OwnerThread { Window, Render };

template <typename T, OwnerThread owner>
class ThreadOwned {
 public:
  ThreadOwned() = default;
  explicit ThreadOwned(T value) : value_(std::move(value)) {}

  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
};

// Touched only by the window's own thread (its window procedures and RunWindowLife).
template <typename T>
using WindowThreadOnly = ThreadOwned<T, OwnerThread::Window>;
// Touched only by the engine's render thread.
template <typename T>
using RenderThreadOnly = ThreadOwned<T, OwnerThread::Render>;

}  // namespace orvik
