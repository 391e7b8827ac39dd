// What a window's remote view hands between threads: the viewers' wish for frames (server thread to
// render thread), the newest encoded picture (encoder to server thread) and the viewers' pointers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orvik {

// One pointer action of a viewer, its position normalised to the window's client area (0..1).
struct RemotePointer {
  enum class Kind : uint8_t { Down, Move, Up, Cancel, Wheel };
  Kind kind = Kind::Move;
  uint32_t source = 0;     // the viewer's number, never 0: 0 is the window's own mouse
  uint32_t pointerId = 0;  // the browser's pointer id; a touch has one per finger
  bool touch = false;      // a finger (the gesture rule) rather than a mouse or a pen
  uint8_t button = 0;      // Down and Up: 0 left, 2 right (the browser's numbering)
  float x = 0.0f;
  float y = 0.0f;
  float wheelNotches = 0.0f;  // Wheel: notches away from the viewer are positive
};

// One encoded picture of the window's composed frame.
struct RemotePicture {
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // a JPEG file
  int32_t width = 0;
  int32_t height = 0;
  uint64_t sequence = 0;     // counts up from 1 with every picture
  int64_t composedAtNs = 0;  // when its frame was composed, in nanoseconds of the steady clock
};

// One per window. The viewer count and rate are the server's; pictures are the encoder's.
class RemoteFeed {
 public:
  // Server thread: the authenticated picture streams open now, and the rate they want (30 or 15).
  void SetViewers(int32_t count, int32_t framesPerSecond) {
    framesPerSecond_.store(framesPerSecond);
    viewers_.store(count);
  }
  // Atomics, not the mutex: the render thread asks at every event, and a lock there would be taken
  // by windows that never have a viewer.
  int32_t Viewers() const { return viewers_.load(); }
  int32_t FramesPerSecond() const { return framesPerSecond_.load(); }

  // Encoder: the newest picture replaces the one before; waiting streams wake.
  void Publish(RemotePicture picture) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      picture.sequence = ++sequence_;
      picture_ = std::move(picture);
    }
    published_.notify_all();
  }
  // Server thread: the newest picture once its sequence is beyond `after`, waiting up to `timeout`.
  bool WaitPicture(uint64_t after, std::chrono::milliseconds timeout, RemotePicture& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!published_.wait_for(lock, timeout, [&] { return picture_.sequence > after; })) return false;
    out = picture_;
    return true;
  }
  // Wakes every waiting stream (the server stops, or the view is switched off).
  void WakeStreams() { published_.notify_all(); }

 private:
  std::mutex mutex_;
  std::condition_variable published_;
  std::atomic<int32_t> viewers_{0};
  std::atomic<int32_t> framesPerSecond_{30};
  uint64_t sequence_ = 0;
  RemotePicture picture_;
};

}  // namespace orvik
