// The stand-in's render thread: one worker that runs queued tasks in order and, between them, the
// frame function of a running loop.
#include "render_thread.h"

namespace orvik::host {

RenderThread::RenderThread() : thread_([this] { Main(); }) {}

RenderThread::~RenderThread() {
  {
    auto shared = shared_.Lock();
    shared->stopping = true;
    shared->loop = nullptr;
  }
  changed_.notify_all();
  thread_.join();
}

void RenderThread::Run(std::function<void()> task) {
  if (IsCurrent()) {
    task();
    return;
  }
  bool done = false;  // under shared_'s lock, as the rest
  auto shared = shared_.Lock();
  shared->tasks.push_back([&] {
    task();
    auto doneLock = shared_.Lock();
    done = true;
    changed_.notify_all();
  });
  changed_.notify_all();
  shared.Wait(changed_, [&](const RenderThreadShared&) { return done; });
}

void RenderThread::StartLoop(std::function<void()> frame) {
  auto shared = shared_.Lock();
  shared->loop = std::move(frame);
  changed_.notify_all();
}

void RenderThread::StopLoop() {
  auto shared = shared_.Lock();
  shared->loop = nullptr;
  shared.Wait(changed_, [](const RenderThreadShared& s) { return !s.loopRunning; });
}

// A task or a frame runs without the lock, which is taken again for what follows.
void RenderThread::Main() {
  for (;;) {
    std::function<void()> task;
    std::function<void()> frame;
    {
      auto shared = shared_.Lock();
      shared.Wait(changed_, [](const RenderThreadShared& s) { return s.stopping || !s.tasks.empty() || s.loop; });
      if (!shared->tasks.empty()) {
        task = std::move(shared->tasks.front());
        shared->tasks.pop_front();
      } else if (shared->stopping) {
        return;
      } else {
        frame = shared->loop;
        shared->loopRunning = true;
      }
    }
    if (task) {
      task();
      continue;
    }
    frame();
    auto shared = shared_.Lock();
    shared->loopRunning = false;
    changed_.notify_all();
  }
}

}  // namespace orvik::host
