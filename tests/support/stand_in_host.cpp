// The stand-in window host: a thread per window that runs the real window thread's life (settings,
// placement, report, close, save) with a stand-in window in place of the system's.
#include "stand_in_host.h"

#include <unistd.h>

#include <limits.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "plugin/frame_rule.h"
#include "plugin/guarded.h"
#include "plugin/host_files.h"
#include "plugin/remote_input.h"
#include "plugin/render_seam.h"
#include "plugin/text_utf8.h"
#include "plugin/window_host.h"
#include "plugin/window_lifecycle.h"
#include "plugin/window_registry.h"

namespace orvik {
namespace {

// What a stand-in window's thread is asked to do, as the messages posted to a float window.
struct WindowRequests {
  bool close = false;
  bool remoteInput = false;  // WakeForRemoteInput
};
struct StandInWindow {
  Guarded<WindowRequests> requests;
  std::condition_variable changed;  // notified under requests' lock
};

struct CreationControls {
  standin::CreationOutcome outcome = standin::CreationOutcome::Created;
  uint32_t lateByMs = 0;
};

// A window's due answers: how many questions were asked, and how many of each `asked` are true.
struct DueSchedule {
  int shown = 0;
  int asked = 0;
  long long questions = 0;
};

struct Controls {
  Guarded<std::map<const WindowState*, DueSchedule>> dueSchedules;
  Guarded<CreationControls> creation;
  Guarded<std::u16string> executablePath;
  Guarded<std::set<StandInWindow*>> liveWindows;
  std::atomic<bool> registrationFails{false};
  std::atomic<standin::FileFault> fileFault{standin::FileFault::None};
  std::atomic<int> replaceRefusals{0};
  std::atomic<int> runningThreads{0};
  Guarded<std::vector<standin::SwitchRequest>> switchRequests;
  Guarded<std::vector<int32_t>> opacityRequests;
};

Controls& Ctl() {
  static Controls* controls = new Controls();
  return *controls;
}

void RequestClose(StandInWindow* window) {
  window->requests.Lock()->close = true;
  window->changed.notify_all();
}

// The stand-in's screen: one monitor, whichever rectangle is asked about.
class StandInScreen final : public MonitorLayout {
 public:
  std::optional<MonitorAreas> Overlapping(const ScreenRect& rect) const override {
    const ScreenRect& m = standin::kMonitor.monitor;
    if (rect.left < m.right && m.left < rect.right && rect.top < m.bottom && m.top < rect.bottom) {
      return standin::kMonitor;
    }
    return std::nullopt;
  }
  MonitorAreas Nearest(const ScreenRect&) const override { return standin::kMonitor; }
};

// A window without a window system: it stands where the placement put it (a window the system places
// at the work area's top left), binds to its record as the float window does, and waits for the close
// request, whose handling saves as the float window's does.
class StandInPlatform final : public WindowPlatform {
 public:
  ~StandInPlatform() override { Destroy(); }

  const MonitorLayout& Monitors() override { return screen_; }
  FrameMetrics Frame() override { return standin::kFrame; }

  bool Create(const WindowOpening& opening) override {
    const CreationControls controls = *Ctl().creation.Lock();
    if (controls.outcome == standin::CreationOutcome::Fails) return false;
    const CreationGeometry& geometry = opening.geometry;
    const int32_t x = geometry.systemPlaces ? standin::kMonitor.work.left : geometry.x;
    const int32_t y = geometry.systemPlaces ? standin::kMonitor.work.top : geometry.y;
    // Summed wide and wrapped, as the system's rectangles do: the size saved comes back as it was.
    auto edge = [](int32_t from, int32_t span) { return static_cast<int32_t>(int64_t{from} + span); };
    placement_ = SavedPlacement{OuterRect{x, y, edge(x, geometry.width), edge(y, geometry.height)}, opening.maximized};
    Ctl().liveWindows.Lock()->insert(&window_);
    created_ = true;
    if (opening.state != nullptr) {
      Registry().WhileRegistered(opening.id, opening.state, [this](WindowState& state) {
        bound_ = &state;
        state.floatWindow.store(&window_);
      });
    }
    if (controls.outcome == standin::CreationOutcome::ReportsLate) {
      std::this_thread::sleep_for(std::chrono::milliseconds(controls.lateByMs));
    }
    return true;
  }

  void Discard() override { Destroy(); }
  void Show(bool) override {}

  void RunUntilDestroyed() override {
    for (;;) {
      WindowRequests taken;
      {
        auto requests = window_.requests.Lock();
        requests.Wait(window_.changed, [](const WindowRequests& r) { return r.close || r.remoteInput; });
        taken = *requests;
        requests->remoteInput = false;
      }
      if (taken.remoteInput && bound_ != nullptr) DrainRemoteInput(*bound_);
      if (taken.close) break;
    }
    if (bound_ != nullptr) SaveOnClose(*bound_, placement_);
    Destroy();
  }

 private:
  void Destroy() {
    if (!created_) return;
    created_ = false;
    Ctl().liveWindows.Lock()->erase(&window_);
    if (bound_ != nullptr) bound_->floatWindow.store(nullptr);
  }

  StandInScreen screen_;
  StandInWindow window_;
  bool created_ = false;
  WindowState* bound_ = nullptr;  // the record, as the float window's procedure finds it
  SavedPlacement placement_;
};

}  // namespace

struct ThreadEnd {
  Guarded<bool> finished;
  std::condition_variable ended;  // notified under finished's lock
};

class WindowThread {
 public:
  std::thread thread;
  std::shared_ptr<ThreadEnd> end = std::make_shared<ThreadEnd>();
};

void WindowThreadCloser::operator()(WindowThread* thread) const noexcept {
  const bool finished = *thread->end->finished.Lock();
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
  handle->thread = std::thread([end = handle->end, params]() mutable {
    {
      StandInPlatform platform;
      RunWindowLife(std::move(params), platform);
    }
    Ctl().runningThreads.fetch_sub(1);
    auto finished = end->finished.Lock();
    *finished = true;
    end->ended.notify_all();
  });
  return handle;
}

bool WaitForWindowThread(WindowThread& thread, uint32_t timeoutMs) {
  ThreadEnd& end = *thread.end;
  return end.finished.Lock().WaitFor(end.ended, std::chrono::milliseconds(timeoutMs),
                                     [](bool finished) { return finished; });
}

void PostCloseRequest(NativeWindow floatWindow) {
  auto live = Ctl().liveWindows.Lock();
  auto* window = static_cast<StandInWindow*>(floatWindow);
  if (live->count(window) != 0) RequestClose(window);
}

void RequestWindowSwitch(NativeWindow floatWindow, WindowSwitch which) {
  Ctl().switchRequests.Lock()->push_back({floatWindow, which});
}

// As the window thread would, the record's field takes the value; the stand-in has nothing else to
// switch.
bool ApplyWindowSwitch(NativeWindow floatWindow, int32_t which, bool on) {
  bool applied = false;
  Registry().ForEach([&](WindowState& state) {
    if (state.floatWindow.load() != floatWindow) return;
    switch (which) {
#define ORVIK_STAND_IN_SWITCH(name, command, label, field) \
  case command:                                            \
    state.field.store(on);                                 \
    applied = true;                                        \
    break;
      ORVIK_WINDOW_SWITCHES(ORVIK_STAND_IN_SWITCH)
#undef ORVIK_STAND_IN_SWITCH
      case kShownSwitchId:
        state.shown.store(on);
        applied = true;
        break;
      default:
        break;
    }
  });
  return applied;
}

void RequestOpacity(NativeWindow floatWindow, int32_t percent) {
  (void)floatWindow;
  Ctl().opacityRequests.Lock()->push_back(percent);
}

void WakeForRemoteInput(NativeWindow floatWindow) {
  auto live = Ctl().liveWindows.Lock();
  auto* window = static_cast<StandInWindow*>(floatWindow);
  if (live->count(window) == 0) return;
  window->requests.Lock()->remoteInput = true;
  window->changed.notify_all();
}

std::u16string ExecutablePath() {
  {
    auto configured = Ctl().executablePath.Lock();
    if (!configured->empty()) return *configured;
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

// Uses up one of the refusals asked for, if any are left.
bool TakeReplaceRefusal() {
  std::atomic<int>& refusals = Ctl().replaceRefusals;
  int left = refusals.load();
  while (left > 0 && !refusals.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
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

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

ReplaceResult ReplaceFileWith(const std::u16string& replacement, const std::u16string& target) {
  if (Ctl().fileFault.load() == standin::FileFault::Replace) return {ReplaceOutcome::Failed, "rename", EIO};
  if (TakeReplaceRefusal()) return {ReplaceOutcome::TargetInUse, "rename", EBUSY};
  if (std::rename(Narrow(replacement).c_str(), Narrow(target).c_str()) == 0) return {ReplaceOutcome::Replaced, "", 0};
  return {ReplaceOutcome::Failed, "rename", errno};
}

void RemoveFile(const std::u16string& path) { std::remove(Narrow(path).c_str()); }

struct PresentTarget {};
void PresentTargetDeleter::operator()(PresentTarget* target) const noexcept { delete target; }
struct RemoteCapture {};
void RemoteCaptureDeleter::operator()(RemoteCapture* capture) const noexcept { delete capture; }

void RenderEvent(int eventId) { (void)Registry().Find(eventId); }

// The stand-in composes nothing, so a frame is due whenever the rule wants one (its windows are
// always in sight), or as its schedule says. A question counts whether or not the window could be
// seen: the schedule's clock runs on.
bool IsFrameDue(WindowState& state) {
  bool scheduled = true;
  {
    auto schedules = Ctl().dueSchedules.Lock();
    auto found = schedules->find(&state);
    if (found != schedules->end()) {
      DueSchedule& s = found->second;
      ++s.questions;
      scheduled = s.questions * s.shown / s.asked != (s.questions - 1) * s.shown / s.asked;
    }
  }
  return scheduled && FrameWanted(state, [](WindowState&, int64_t) { return true; }, 0);
}

bool TryReleaseSwapChain(WindowState& state) {
  auto present = state.present.Lock();
  present->contentWindowDestroyed = true;
  present->target.reset();
  return true;
}

namespace standin {

void SetCreationOutcome(CreationOutcome outcome, uint32_t lateByMs) {
  *Ctl().creation.Lock() = CreationControls{outcome, lateByMs};
}

void SetClassRegistrationFails(bool fails) { Ctl().registrationFails.store(fails); }

void SetFileFault(FileFault fault) { Ctl().fileFault.store(fault); }

void RefuseReplaces(int count) { Ctl().replaceRefusals.store(count); }

void SetExecutablePath(const std::u16string& path) { *Ctl().executablePath.Lock() = path; }

bool CloseByUser(int32_t id) {
  WindowStatePtr state = Registry().Find(id);
  if (!state) return false;
  auto live = Ctl().liveWindows.Lock();
  auto* window = static_cast<StandInWindow*>(state->floatWindow.load());
  if (window == nullptr || live->count(window) == 0) return false;
  RequestClose(window);
  return true;
}

int RunningWindowThreads() { return Ctl().runningThreads.load(); }

void SetDueSchedule(const WindowState* state, int shown, int asked) {
  auto schedules = Ctl().dueSchedules.Lock();
  if (asked <= 0) {
    schedules->erase(state);
    return;
  }
  (*schedules)[state] = DueSchedule{shown, asked, 0};
}

void ClearDueSchedules() { Ctl().dueSchedules.Lock()->clear(); }

std::vector<int32_t> TakeOpacityRequests() {
  std::vector<int32_t> taken;
  Ctl().opacityRequests.Lock()->swap(taken);
  return taken;
}

std::vector<SwitchRequest> TakeSwitchRequests() {
  std::vector<SwitchRequest> taken;
  Ctl().switchRequests.Lock()->swap(taken);
  return taken;
}

}  // namespace standin
}  // namespace orvik
