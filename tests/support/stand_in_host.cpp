// The stand-in window host: a thread per window that loads the settings, reports once, waits for the
// close request and saves the settings on close, exactly as the real window thread does.
#include "stand_in_host.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <limits.h>
#include <mutex>
#include <set>
#include <thread>

#include "render_seam.h"
#include "settings.h"
#include "text_utf8.h"
#include "window_host.h"
#include "window_registry.h"

namespace orvik {
namespace {

struct StandInWindow {
  std::mutex mutex;
  std::condition_variable changed;
  bool closeRequested = false;  // guarded by mutex
};

struct Controls {
  std::mutex mutex;
  standin::CreationOutcome outcome = standin::CreationOutcome::Created;  // guarded by mutex
  uint32_t lateByMs = 0;                                                  // guarded by mutex
  std::u16string executablePath;                                          // guarded by mutex
  std::set<StandInWindow*> liveWindows;                                   // guarded by mutex
  std::atomic<bool> registrationFails{false};
  std::atomic<int> runningThreads{0};
};

Controls& Ctl() {
  static Controls* controls = new Controls();
  return *controls;
}

void RequestClose(StandInWindow* window) {
  std::lock_guard<std::mutex> lock(window->mutex);
  window->closeRequested = true;
  window->changed.notify_all();
}

void RunWindow(const std::shared_ptr<WindowThreadParams>& params) {
  const int32_t id = params->windowId;
  WindowStatePtr state = FindWindowState(id);
  if (state) {
    state->windowWidth.store(params->requestedWidth);
    state->windowHeight.store(params->requestedHeight);
    LoadSettings(state.get());
  }
  standin::CreationOutcome outcome;
  uint32_t lateBy;
  {
    std::lock_guard<std::mutex> lock(Ctl().mutex);
    outcome = Ctl().outcome;
    lateBy = Ctl().lateByMs;
  }
  if (outcome == standin::CreationOutcome::Fails) {
    params->readyEvent.Signal(false);
    return;
  }
  StandInWindow window;
  {
    std::lock_guard<std::mutex> lock(Ctl().mutex);
    Ctl().liveWindows.insert(&window);
  }
  if (state) state->frameWindow.store(&window);
  if (outcome == standin::CreationOutcome::ReportsLate) std::this_thread::sleep_for(std::chrono::milliseconds(lateBy));
  const bool someoneWaits = params->readyEvent.Signal(true);
  if (someoneWaits) {
    std::unique_lock<std::mutex> lock(window.mutex);
    window.changed.wait(lock, [&] { return window.closeRequested; });
    lock.unlock();
    // The close handling of the real float window: save, then mark closed.
    if (state) {
      // Summed wide: a loaded placement may hold any 32-bit values (windowWidth=-inf loads as INT32_MIN).
      auto edge = [](int32_t from, int32_t span) { return static_cast<int32_t>(int64_t{from} + span); };
      OuterRect outer{state->windowX.load(), state->windowY.load(),
                      edge(state->windowX.load(), state->windowWidth.load()),
                      edge(state->windowY.load(), state->windowHeight.load())};
      SaveSettings(outer, *state);
      state->windowOpen.store(false);
    }
  }
  {
    std::lock_guard<std::mutex> lock(Ctl().mutex);
    Ctl().liveWindows.erase(&window);
  }
  if (state) {
    state->frameWindow.store(nullptr);
    if (FindWindowState(id)) state->windowOpen.store(false);
  }
}

}  // namespace

struct ThreadEnd {
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;  // guarded by mutex
};

class WindowThread {
 public:
  std::thread thread;
  std::shared_ptr<ThreadEnd> end = std::make_shared<ThreadEnd>();
};

void WindowThreadCloser::operator()(WindowThread* thread) const noexcept {
  bool finished;
  {
    std::lock_guard<std::mutex> lock(thread->end->mutex);
    finished = thread->end->finished;
  }
  // A thread that has not ended runs on by itself, as a real one does after its handle is closed.
  if (finished) {
    thread->thread.join();
  } else {
    thread->thread.detach();
  }
  delete thread;
}

bool RegisterFloatWindowClass() { return !Ctl().registrationFails.load(); }

WindowThreadHandle StartWindowThread(std::shared_ptr<WindowThreadParams> params) {
  WindowThreadHandle handle(new WindowThread());
  Ctl().runningThreads.fetch_add(1);
  handle->thread = std::thread([end = handle->end, params] {
    RunWindow(params);
    Ctl().runningThreads.fetch_sub(1);
    std::lock_guard<std::mutex> lock(end->mutex);
    end->finished = true;
    end->ended.notify_all();
  });
  return handle;
}

bool WaitForWindowThread(WindowThread& thread, uint32_t timeoutMs) {
  ThreadEnd& end = *thread.end;
  std::unique_lock<std::mutex> lock(end.mutex);
  return end.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return end.finished; });
}

void PostCloseRequest(NativeWindow frameWindow) {
  std::lock_guard<std::mutex> lock(Ctl().mutex);
  auto* window = static_cast<StandInWindow*>(frameWindow);
  if (Ctl().liveWindows.count(window) != 0) RequestClose(window);
}

std::u16string ExecutablePath() {
  {
    std::lock_guard<std::mutex> lock(Ctl().mutex);
    if (!Ctl().executablePath.empty()) return Ctl().executablePath;
  }
  char buffer[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::u16string path;
  for (ssize_t i = 0; i < n; ++i) path.push_back(static_cast<unsigned char>(buffer[i]));
  return path;
}

std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  // Paths here are the tests' own; a plain byte-wise narrowing of ASCII paths is enough.
  std::string narrow;
  for (char16_t unit : path) narrow.push_back(static_cast<char>(unit));
  return std::fopen(narrow.c_str(), mode);
}

struct PresentTarget {};
void PresentTargetDeleter::operator()(PresentTarget* target) const noexcept { delete target; }

void RenderEvent(int eventId) { (void)FindWindowState(eventId); }

bool TryReleaseSwapChain(WindowState& state) {
  auto present = state.present.Lock();
  present->contentWindowDestroyed = true;
  present->target.reset();
  return true;
}

namespace standin {

void SetCreationOutcome(CreationOutcome outcome, uint32_t lateByMs) {
  std::lock_guard<std::mutex> lock(Ctl().mutex);
  Ctl().outcome = outcome;
  Ctl().lateByMs = lateByMs;
}

void SetClassRegistrationFails(bool fails) { Ctl().registrationFails.store(fails); }

void SetExecutablePath(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(Ctl().mutex);
  Ctl().executablePath = path;
}

bool CloseByUser(int32_t id) {
  WindowStatePtr state = FindWindowState(id);
  if (!state) return false;
  std::lock_guard<std::mutex> lock(Ctl().mutex);
  auto* window = static_cast<StandInWindow*>(state->frameWindow.load());
  if (window == nullptr || Ctl().liveWindows.count(window) == 0) return false;
  RequestClose(window);
  return true;
}

int RunningWindowThreads() { return Ctl().runningThreads.load(); }

}  // namespace standin
}  // namespace orvik
