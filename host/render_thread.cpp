// The stand-in's render thread: one worker that runs queued tasks in order and, between them, the
// frame function of a running loop.
#include "render_thread.h"

namespace orvik::host {

RenderThread::RenderThread() : thread_([this] { Main(); }) {}

RenderThread::~RenderThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shared_.stopping = true;
    shared_.loop = nullptr;
  }
  changed_.notify_all();
  thread_.join();
}

void RenderThread::Run(std::function<void()> task) {
  if (IsCurrent()) {
    task();
    return;
  }
  bool done = false;
  std::unique_lock<std::mutex> lock(mutex_);
  shared_.tasks.push_back([&] {
    task();
    std::lock_guard<std::mutex> doneLock(mutex_);
    done = true;
    changed_.notify_all();
  });
  changed_.notify_all();
  changed_.wait(lock, [&] { return done; });
}

void RenderThread::StartLoop(std::function<void()> frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  shared_.loop = std::move(frame);
  changed_.notify_all();
}

void RenderThread::StopLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  shared_.loop = nullptr;
  changed_.wait(lock, [&] { return !shared_.loopRunning; });
}

void RenderThread::Main() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return shared_.stopping || !shared_.tasks.empty() || shared_.loop; });
    if (!shared_.tasks.empty()) {
      std::function<void()> task = std::move(shared_.tasks.front());
      shared_.tasks.pop_front();
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    if (shared_.stopping) return;
    std::function<void()> frame = shared_.loop;
    shared_.loopRunning = true;
    lock.unlock();
    frame();
    lock.lock();
    shared_.loopRunning = false;
    changed_.notify_all();
  }
}

}  // namespace orvik::host
