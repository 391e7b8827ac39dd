// The engine stand-in's render thread: runs tasks one at a time, in order, and between them an
// optional frame function over and over, as an engine issues its frames.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "plugin/guarded.h"

namespace orvik::host {

// What the render thread and its callers share.
struct RenderThreadShared {
  std::deque<std::function<void()>> tasks;
  std::function<void()> loop;
  bool loopRunning = false;  // the loop function is being called right now
  bool stopping = false;
};

class RenderThread {
 public:
  RenderThread();
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  // Runs `task` on the render thread and returns when it has run.
  void Run(std::function<void()> task);
  // Runs `frame` on the render thread again and again, tasks in between, until StopLoop.
  void StartLoop(std::function<void()> frame);
  // Returns once the frame function has run for the last time.
  void StopLoop();
  bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Main();

  Guarded<RenderThreadShared> shared_;
  std::condition_variable changed_;  // notified under shared_'s lock
  std::thread thread_;
};

}  // namespace orvik::host
