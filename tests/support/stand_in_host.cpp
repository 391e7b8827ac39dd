// The stand-in window host: a thread per window that loads the settings, reports once, waits for the
// close request and saves the settings on close, exactly as the real window thread does.
#include "stand_in_host.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <limits.h>
#include <mutex>
#include <optional>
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
  std::atomic<standin::FileFault> fileFault{standin::FileFault::None};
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
  std::optional<SettingsSlotLease> slot;
  if (state) {
    slot.emplace(Registry().settingsSlotsTaken);
    state->settingsSlot = slot->Number();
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
      SaveSettings(SavedPlacement{outer, state->windowMaximized.load()}, *state);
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

namespace {

// Paths here are the tests' own; a plain byte-wise narrowing of ASCII paths is enough.
std::string Narrow(const std::u16string& path) {
  std::string narrow;
  for (char16_t unit : path) narrow.push_back(static_cast<char>(unit));
  return narrow;
}

// A file whose writes fail after the first few bytes reached it, as on a disk that fills up.
constexpr std::size_t kBytesBeforeWriteFault = 12;
struct FailingWrites {
  std::FILE* file;
  std::size_t written = 0;
};
ssize_t WriteThenFail(void* cookie, const char* data, std::size_t size) {
  auto* target = static_cast<FailingWrites*>(cookie);
  const std::size_t room = kBytesBeforeWriteFault - std::min(target->written, kBytesBeforeWriteFault);
  target->written += std::fwrite(data, 1, std::min(size, room), target->file);
  std::fflush(target->file);
  errno = ENOSPC;
  return -1;
}
int CloseFailingWrites(void* cookie) {
  auto* target = static_cast<FailingWrites*>(cookie);
  const int result = std::fclose(target->file);
  delete target;
  return result;
}

bool Writing(const char* mode) { return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr; }

}  // namespace

std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  const standin::FileFault fault = Ctl().fileFault.load();
  if (Writing(mode) && fault == standin::FileFault::OpenForWriting) return nullptr;
  std::FILE* file = std::fopen(Narrow(path).c_str(), mode);
  if (file == nullptr || !Writing(mode) || fault != standin::FileFault::Write) return file;
  cookie_io_functions_t functions{};
  functions.write = WriteThenFail;
  functions.close = CloseFailingWrites;
  return fopencookie(new FailingWrites{file}, mode, functions);
}

bool CloseFileDurably(std::FILE* file) {
  bool flushed = std::fflush(file) == 0;
  if (flushed && fileno(file) >= 0) flushed = fsync(fileno(file)) == 0;
  return std::fclose(file) == 0 && flushed;
}

bool ReplaceFileWith(const std::u16string& replacement, const std::u16string& target) {
  if (Ctl().fileFault.load() == standin::FileFault::Replace) return false;
  return std::rename(Narrow(replacement).c_str(), Narrow(target).c_str()) == 0;
}

void RemoveFile(const std::u16string& path) { std::remove(Narrow(path).c_str()); }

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

void SetFileFault(FileFault fault) { Ctl().fileFault.store(fault); }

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
