// Soak: 2,000 window create/destroy cycles under full-speed frames, injected mouse input and device
// resets leave handles, threads and device references as they were; no window's events reach another.
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine_host.h"
#include "gtest_windows.h"
#include "lab_agent.h"
#include "process_census.h"
#include "settings_file.h"

namespace {

using Microsoft::WRL::ComPtr;
using orvik::InputEvent;
using orvik::host::EngineHost;
using Clock = std::chrono::steady_clock;

constexpr int kCycles = 2000;
// Cycles run before the baseline is taken: the first windows make the system and the graphics stack
// load and keep what they keep for the whole process (modules, their worker threads and handles), and
// each of the process's own locks makes its wait event the first time two threads meet on it, which
// the first cycles on a busy machine do not always bring about.
constexpr int kWarmUpCycles = 100;
constexpr int kRollingWindows = 3;  // windows open at once; each cycle opens one and retires the oldest
constexpr int kSlots = kRollingWindows + 1;
constexpr int kCheckpointEvery = 250;
// Now and then the engine loses and regains its device, as on a display change, from the game's thread
// while frames run: the plugin rebuilds its shared objects, overlay and every window's swap chain.
constexpr int kDeviceResetEvery = 100;

// --- what a window's input says about the window it was made for -----------------------------------

// Every window gets positions and wheel steps of its own, derived from its cycle number, so that an
// event that reaches the wrong window shows. Neighbouring cycles (the windows open together) differ.
struct Marker {
  int x, y;     // client pixels, in the map area away from the toolbar and the compass
  int notches;  // wheel steps
};
Marker MarkerOf(int cycle) { return {8 + (cycle % 61) * 4, 8 + (cycle % 7) * 6, 1 + cycle % 5}; }

// The injector's view of one open window: its cycle and the window to post to, in one word so that
// the two never come from different windows. Window handles carry 32 significant bits on Win64.
using PackedTarget = uint64_t;
PackedTarget Pack(int cycle, HWND target) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cycle)) << 32) |
         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
}
int CycleOf(PackedTarget packed) { return static_cast<int>(packed >> 32); }
HWND WindowOf(PackedTarget packed) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(packed & 0xFFFFFFFFu)));
}

// Shared between the main thread (writes), the render loop (ids) and the injector (targets).
struct SharedSlots {
  std::array<std::atomic<int32_t>, kSlots> ids{};
  std::array<std::atomic<PackedTarget>, kSlots> targets{};
  std::atomic<int32_t> lastRetired{0};  // composed too: a retired id must do nothing
  std::atomic<uint64_t> rounds{0};      // render loop rounds so far
  std::atomic<uint64_t> posted{0};
  std::atomic<bool> stopInjector{false};
};

LPARAM ClientPoint(int x, int y) { return MAKELPARAM(x, y); }

// Posts bursts of moves, presses, releases and wheel steps at each window's marker until stopped.
void InjectMouse(SharedSlots& shared) {
  const UINT buttons[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
  while (!shared.stopInjector.load()) {
    for (auto& slot : shared.targets) {
      const PackedTarget packed = slot.load();
      const HWND target = WindowOf(packed);
      if (target == nullptr) continue;
      const Marker marker = MarkerOf(CycleOf(packed));
      for (UINT message : buttons) {
        if (PostMessageW(target, message, 0, ClientPoint(marker.x, marker.y))) shared.posted.fetch_add(1);
      }
      POINT screen{marker.x, marker.y};
      ClientToScreen(target, &screen);
      if (PostMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * marker.notches),
                       MAKELPARAM(screen.x, screen.y))) {
        shared.posted.fetch_add(1);
      }
    }
    Sleep(1);  // a burst per millisecond and window keeps every queue busy without flooding it
  }
}

// --- the game's side ---------------------------------------------------------------------------------

struct SoakWindow {
  int32_t id = 0;
  int cycle = 0;
  HWND frame = nullptr;
  int clientWidth = 0;
  int clientHeight = 0;
  bool closeByUserFirst = false;
  int slot = -1;
};

struct Tally {
  uint64_t events = 0;       // records polled and found to belong to their window
  uint64_t systemMoves = 0;  // moves the system made by itself, at no window's marker
  int strayEvents = 0;       // records that carried another window's marker, or a kind never posted
  int failedCreations = 0;
  int nonIncreasingIds = 0;
  int retiredIdAnswers = 0;      // a retired id that still answered a poll or a size query
  int closedButOpen = 0;         // a window closed by its user that still reported a size
  int windowsNeverComposed = 0;  // a window whose content window never appeared
  // Where the time goes, in seconds: creation calls, waiting for the first frames, retiring.
  double opening = 0, composing = 0, retiring = 0;
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string Caption(int cycle) { return "Orvik soak " + std::to_string(cycle); }
std::u16string Caption16(int cycle) {
  const std::string narrow = Caption(cycle);
  return std::u16string(narrow.begin(), narrow.end());
}
std::wstring CaptionW(int cycle) {
  const std::string narrow = Caption(cycle);
  return std::wstring(narrow.begin(), narrow.end());
}

bool Near(float normalised, int pixels, int size) {
  return size > 0 && std::fabs(normalised * static_cast<float>(size) - static_cast<float>(pixels)) < 0.5f;
}

bool AtMarker(const InputEvent& e, const Marker& marker, int width, int height) {
  if (!Near(e.x, marker.x, width) || !Near(e.y, marker.y, height)) return false;
  if (e.kind == static_cast<int32_t>(orvik::InputEventKind::Wheel))
    return e.delta == static_cast<float>(marker.notches);
  return e.kind >= 0 && e.kind <= 4 && e.delta == 0.0f;
}

// Drains the window's queue and sorts every record: made by the injector for this window; made for
// one of the windows opened around it (a fault); or a move the system made by itself (Wine sends a
// window that holds the capture after an injected press moves of its own, at the real pointer or at
// the window's corner), which is tallied but belongs to no other window.
void PollAndVerify(const EngineHost& host, const SoakWindow& window, Tally& tally) {
  InputEvent events[256];
  for (;;) {
    const int n = host.Api().pollInputEvents(window.id, events, 256);
    for (int i = 0; i < n; ++i) {
      const InputEvent& e = events[i];
      if (AtMarker(e, MarkerOf(window.cycle), window.clientWidth, window.clientHeight)) {
        ++tally.events;
        continue;
      }
      bool foreign = e.kind != static_cast<int32_t>(orvik::InputEventKind::MouseMove);
      for (int d = -8; d <= 8 && !foreign; ++d) {
        foreign = d != 0 && AtMarker(e, MarkerOf(window.cycle + d), window.clientWidth, window.clientHeight);
      }
      if (!foreign) {
        ++tally.systemMoves;
      } else if (++tally.strayEvents <= 5) {
        std::printf("  window of cycle %d got kind %d at (%g, %g) delta %g\n", window.cycle, e.kind, e.x, e.y, e.delta);
      }
    }
    if (n < 256) return;
  }
}

// A retired id answers nothing: no records (the array stays untouched), a size of 0 x 0.
void CheckRetired(const EngineHost& host, int32_t id, Tally& tally) {
  InputEvent events[4];
  std::memset(events, 0x5A, sizeof events);
  const int n = host.Api().pollInputEvents(id, events, 4);
  int32_t width = -1, height = -1;
  host.Api().getWindowSize(id, &width, &height);
  unsigned char untouched[sizeof events];
  std::memset(untouched, 0x5A, sizeof untouched);
  if (n != 0 || width != 0 || height != 0 || std::memcmp(events, untouched, sizeof events) != 0) {
    ++tally.retiredIdAnswers;
  }
}

class Soak {
 public:
  Soak(EngineHost& host, ID3D11Texture2D* texture, SharedSlots& shared)
      : host_(host), texture_(texture), shared_(shared) {}

  // One cycle: a window opens; every eighth is destroyed at once, racing its own set-up; the others
  // join the rolling set once frames of them have been composed, and the oldest leaves it.
  void Cycle(int cycle) {
    const bool brief = cycle % 8 == 3;
    Clock::time_point phase = Clock::now();
    SoakWindow window = Open(cycle);
    tally_.opening += SecondsSince(phase);
    if (window.id == 0) return;
    if (brief) {
      phase = Clock::now();
      Retire(window);
      tally_.retiring += SecondsSince(phase);
      return;
    }
    phase = Clock::now();
    WaitForComposedFrames(window);
    tally_.composing += SecondsSince(phase);
    if (open_.size() == static_cast<size_t>(kRollingWindows)) {
      phase = Clock::now();
      Retire(open_.front());
      tally_.retiring += SecondsSince(phase);
      open_.erase(open_.begin());
    }
    open_.push_back(window);
    for (const SoakWindow& w : open_) PollAndVerify(host_, w, tally_);
  }

  void RetireAll() {
    for (SoakWindow& window : open_) Retire(window);
    open_.clear();
  }

  const Tally& tally() const { return tally_; }

 private:
  int FreeSlot() const {
    for (int s = 0; s < kSlots; ++s) {
      if (shared_.ids[s].load() == 0) return s;
    }
    return -1;
  }

  SoakWindow Open(int cycle) {
    SoakWindow window;
    window.cycle = cycle;
    window.closeByUserFirst = cycle % 8 == 5;
    window.id = host_.Api().createWindow(Caption16(cycle).c_str(), 320, 240);
    if (window.id == 0) {
      ++tally_.failedCreations;
      return window;
    }
    if (window.id <= lastId_) ++tally_.nonIncreasingIds;
    lastId_ = window.id;
    host_.Api().setFrameTexture(window.id, texture_, 0.0f, 0.0f, 1.0f, 1.0f);
    host_.Api().setStatusText(window.id, Caption16(cycle).c_str());
    host_.Api().setLocoList(window.id, u"Tenby\nCarrow\nAsh Vale");
    window.frame = orvik::host::FindFloatWindow(CaptionW(cycle));
    RECT client{};
    GetClientRect(window.frame, &client);
    window.clientWidth = client.right;
    window.clientHeight = client.bottom;
    window.slot = FreeSlot();
    if (window.slot >= 0) {
      shared_.ids[window.slot].store(window.id);
      // Half the windows get their input through the content window, as the real mouse does; the
      // other half straight at the float window.
      HWND content = orvik::host::ContentWindowOf(window.frame);
      HWND target = cycle % 2 == 0 && content != nullptr ? content : window.frame;
      shared_.targets[window.slot].store(Pack(cycle, target));
    }
    return window;
  }

  // Until the content window exists and two render loop rounds have run since: the window has a swap
  // chain and has presented, so that its destruction must release them against the render thread.
  void WaitForComposedFrames(const SoakWindow& window) {
    if (!lab::WaitUntil([&] { return orvik::host::ContentWindowOf(window.frame) != nullptr; }, 3000)) {
      ++tally_.windowsNeverComposed;
      return;
    }
    const uint64_t start = shared_.rounds.load();
    lab::WaitUntil([&] { return shared_.rounds.load() >= start + 2; }, 3000);
  }

  void Retire(SoakWindow& window) {
    if (window.closeByUserFirst) {
      PostMessageW(window.frame, WM_CLOSE, 0, 0);
      const bool closed = static_cast<bool>(lab::WaitUntil(
          [&] {
            int32_t width = -1, height = -1;
            host_.Api().getWindowSize(window.id, &width, &height);
            return width == 0 && height == 0;
          },
          3000));
      if (!closed) ++tally_.closedButOpen;
      // What was queued before the close stays readable until the game destroys the window.
      PollAndVerify(host_, window, tally_);
    }
    // The render loop and the injector keep at the window while it is destroyed.
    host_.Api().destroyWindow(window.id);
    if (window.slot >= 0) {
      shared_.targets[window.slot].store(0);
      shared_.ids[window.slot].store(0);
    }
    shared_.lastRetired.store(window.id);
    CheckRetired(host_, window.id, tally_);
  }

  EngineHost& host_;
  ID3D11Texture2D* texture_;
  SharedSlots& shared_;
  std::vector<SoakWindow> open_;
  int32_t lastId_ = 0;
  Tally tally_;
};

struct Snapshot {
  int handles = 0;
  std::map<std::string, int> handlesByType;
  int threads = 0;
  std::map<std::string, int> threadsByModule;
  ULONG deviceReferences = 0;
  int floatWindows = 0;
};

// Taken with the render loop paused: a frame in flight holds references of its own on the device.
Snapshot Take(EngineHost& host, const std::function<void()>& frame) {
  host.Render().StopLoop();
  Snapshot s;
  s.handlesByType = census::HandlesByType();
  s.handles = census::HandleCount();
  s.threads = census::ThreadCount();
  s.threadsByModule = census::ThreadsByStartModule();
  s.deviceReferences = host.DeviceReferences();
  s.floatWindows = census::FloatWindowCount();
  host.Render().StartLoop(frame);
  return s;
}

// Window threads end a moment after the destroy call has seen them go: waits until no float window
// is left and the thread count has not changed for a while (or has come down to `threads`).
void WaitUntilQuiet(int threads = -1) {
  lab::WaitUntil([] { return census::FloatWindowCount() == 0; }, 5000);
  int last = census::ThreadCount();
  DWORD stableSince = GetTickCount();
  lab::WaitUntil(
      [&] {
        const int now = census::ThreadCount();
        if (now != last) {
          last = now;
          stableSince = GetTickCount();
        }
        return (threads >= 0 && now <= threads) || GetTickCount() - stableSince > 300;
      },
      5000);
  lab::PumpMessages(100);
}

// Every close also writes the file: file handles too.
using fixture::ForgetSavedPlacement;

// 2,000 create/destroy cycles under frames, mouse input and device resets leave nothing behind
TEST(Soak, Case2000CreateDestroyCyclesUnderFramesMouseInputAndDeviceResetsLeaveNothingBehind) {
  ForgetSavedPlacement();
  const Snapshot atStart{census::HandleCount(), census::HandlesByType(), census::ThreadCount(), {}, 0, 0};
  EngineHost host;
  EXPECT_TRUE(host.Start());
  ASSERT_TRUE(host.Api().Complete());
  const uint32_t texels[16] = {0xFF3060C0u, 0xFF60C030u, 0xFFC03060u, 0xFF808080u, 0xFF3060C0u, 0xFF60C030u,
                               0xFFC03060u, 0xFF808080u, 0xFF3060C0u, 0xFF60C030u, 0xFFC03060u, 0xFF808080u,
                               0xFF3060C0u, 0xFF60C030u, 0xFFC03060u, 0xFF808080u};
  ComPtr<ID3D11Texture2D> texture = host.CreateTexture(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, texels, 16);
  EXPECT_TRUE(static_cast<bool>(texture));

  SharedSlots shared;
  const OrvikRenderEventFunc renderEvent = host.Api().getRenderEventFunc();
  const std::function<void()> frame = [&] {
    bool any = false;
    for (auto& id : shared.ids) {
      if (const int32_t current = id.load()) {
        renderEvent(current);
        any = true;
      }
    }
    renderEvent(shared.lastRetired.load());
    shared.rounds.fetch_add(1);
    if (!any) std::this_thread::yield();
  };
  host.Render().StartLoop(frame);
  std::thread injector(InjectMouse, std::ref(shared));

  Soak soak(host, texture.Get(), shared);
  for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) {
    soak.Cycle(cycle);
    // The first reset is the first time another thread waits for the graphics lock while a frame
    // holds it; the lock then makes its wait event, which lives as long as the lock (the process):
    // one Event handle once, kept out of the comparison.
    if (cycle == kWarmUpCycles / 2) {
      host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
      host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
    }
  }
  soak.RetireAll();
  WaitUntilQuiet();
  const Snapshot before = Take(host, frame);

  const Clock::time_point start = Clock::now();
  int maxThreads = before.threads;
  int deviceResets = 0;
  for (int cycle = kWarmUpCycles; cycle < kWarmUpCycles + kCycles; ++cycle) {
    soak.Cycle(cycle);
    maxThreads = std::max(maxThreads, census::ThreadCount());
    const int done = cycle - kWarmUpCycles + 1;
    if (done % kDeviceResetEvery == 0) {
      host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
      host.SendDeviceEvent(kUnityGfxDeviceEventInitialize);
      ++deviceResets;
    }
    if (done % kCheckpointEvery == 0) {
      const double seconds = SecondsSince(start);
      std::printf("  %4d cycles, %6.1f s (%.1f ms a cycle): handles %d, threads %d, device references %lu\n", done,
                  seconds, 1000.0 * seconds / done, census::HandleCount(), census::ThreadCount(),
                  host.DeviceReferences());
      std::fflush(stdout);
    }
  }
  soak.RetireAll();
  const double seconds = SecondsSince(start);
  WaitUntilQuiet(before.threads);
  const Snapshot after = Take(host, frame);  // the injector and the render loop still run, as before
  host.Render().StopLoop();
  shared.stopInjector.store(true);
  injector.join();

  const Tally& tally = soak.tally();
  std::printf("  %d device resets on the way\n", deviceResets);
  std::printf(
      "  %d cycles in %.1f s, %.1f ms a cycle; %llu render rounds, %llu messages posted, %llu events "
      "verified, at most %d threads\n",
      kCycles, seconds, 1000.0 * seconds / kCycles, static_cast<unsigned long long>(shared.rounds.load()),
      static_cast<unsigned long long>(shared.posted.load()), static_cast<unsigned long long>(tally.events), maxThreads);
  std::printf("  time in creation calls %.1f s, waiting for first frames %.1f s, retiring %.1f s\n", tally.opening,
              tally.composing, tally.retiring);
  std::printf("  at start: handles %d, threads %d\n", atStart.handles, atStart.threads);
  std::printf("  before:   handles %d, threads %d, device references %lu\n", before.handles, before.threads,
              before.deviceReferences);
  std::printf("  after:    handles %d, threads %d, device references %lu\n", after.handles, after.threads,
              after.deviceReferences);
  std::printf("%s%s", census::Difference("handles of type", before.handlesByType, after.handlesByType).c_str(),
              census::Difference("threads from", before.threadsByModule, after.threadsByModule).c_str());
  std::printf("  %llu moves made by the system itself\n", static_cast<unsigned long long>(tally.systemMoves));

  EXPECT_EQ(tally.failedCreations, 0);
  EXPECT_EQ(tally.nonIncreasingIds, 0);
  EXPECT_EQ(tally.windowsNeverComposed, 0);
  EXPECT_EQ(tally.closedButOpen, 0);
  EXPECT_EQ(tally.strayEvents, 0);
  EXPECT_EQ(tally.retiredIdAnswers, 0);
  EXPECT_GT(tally.events, 0);
  EXPECT_EQ(after.floatWindows, 0);
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_EQ(after.handles, before.handles);
  EXPECT_EQ(after.deviceReferences, before.deviceReferences);
  ForgetSavedPlacement();
}

}  // namespace
