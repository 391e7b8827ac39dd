// A thread of the window's own that turns read-back frames into JPEG files with the system's imaging
// component and publishes them to the window's remote feed, so the render thread never encodes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <optional>
#include <thread>

#include "plugin/guarded.h"
#include "plugin/remote_feed.h"

namespace orvik {

// A frame in memory that stays valid until the encoder is no longer busy with it: 8-bit RGBA rows.
struct FrameInMemory {
  const uint8_t* rows = nullptr;
  uint32_t pitch = 0;  // bytes from one row to the next
  int32_t width = 0;
  int32_t height = 0;
  int64_t composedAtNs = 0;
};

class PictureEncoder {
 public:
  // Starts the thread; `feed` must outlive the encoder (both belong to the window's record).
  explicit PictureEncoder(RemoteFeed& feed);
  // Waits for the frame in hand, if any, then ends the thread.
  ~PictureEncoder();
  PictureEncoder(const PictureEncoder&) = delete;
  PictureEncoder& operator=(const PictureEncoder&) = delete;

  // True from Encode until the picture is published (or given up): the frame's memory is read
  // until then. Render thread.
  bool Busy() const { return busy_.load(std::memory_order_acquire); }
  // Render thread, only while not Busy: hands a frame over and returns at once.
  void Encode(const FrameInMemory& frame);

 private:
  struct Inbox {
    std::optional<FrameInMemory> frame;
    bool stop = false;
  };
  void Run();

  RemoteFeed& feed_;
  Guarded<Inbox> inbox_;
  std::condition_variable changed_;  // notified under inbox_'s lock
  std::atomic<bool> busy_{false};
  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace orvik
