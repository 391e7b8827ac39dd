// ORVIK_CreateWindow's time to return and to the first presented frame, and ORVIK_DestroyWindow's,
// each against a host's bare window thread doing the same without the plugin.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bare_window.h"
#include "bench_common.h"

namespace bench {
namespace {

constexpr int kRuns = 20;
constexpr double kGiveUpSeconds = 5;

struct Timings {
  std::vector<double> toReturn, toFirstFrame, toDestroy;
};

template <typename Condition>
bool WaitFor(Condition condition) {
  const double start = Now();
  while (!condition()) {
    if (Now() - start > kGiveUpSeconds) return false;
    Sleep(0);
  }
  return true;
}

// One plugin window from the creation call to its first presented frame, then destroyed. A frame has
// been presented once the window's swap chain exists: the frame that makes it presents at once, and
// the chain holds a reference on the device, which the idle plugin does not.
bool PluginRun(Bench& bench, ULONG idleReferences, Timings& timings) {
  const orvik::host::PluginApi& api = bench.host.Api();
  const OrvikRenderEventFunc renderEvent = api.getRenderEventFunc();
  std::atomic<int32_t> current{0};
  std::atomic<bool> presented{false};
  std::atomic<double> presentedAt{0};
  bench.host.Render().StartLoop([&] {
    const int32_t id = current.load();
    if (id == 0) {
      std::this_thread::yield();
      return;
    }
    renderEvent(id);
    if (!presented.load() && bench.host.DeviceReferences() > idleReferences) {
      presentedAt.store(Now());
      presented.store(true);
    }
  });
  RemoveSettingsFolder();
  const double start = Now();
  const int32_t id = api.createWindow(u"Orvik bench creation", kCellWidth, kCellHeight);
  const double returned = Now();
  bool ok = id != 0;
  if (ok) {
    api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
    current.store(id);
    ok = WaitFor([&] { return presented.load(); });
  }
  current.store(0);
  bench.host.Render().StopLoop();
  const double destroyStart = Now();
  api.destroyWindow(id);
  const double destroyed = Now();
  if (!ok) return false;
  timings.toReturn.push_back(returned - start);
  timings.toFirstFrame.push_back(presentedAt.load() - start);
  timings.toDestroy.push_back(destroyed - destroyStart);
  return WaitFor([&] { return bench.host.DeviceReferences() <= idleReferences; });
}

// The same without the plugin: the host's window thread, and its own first frame on the render thread
// as soon as the child exists.
bool BareRun(Bench& bench, const BareBlit& blit, Timings& timings) {
  BareWindow window;
  BareTarget target;
  std::atomic<bool> watching{false};
  std::atomic<bool> presented{false};
  std::atomic<double> presentedAt{0};
  bench.host.Render().StartLoop([&] {
    if (!watching.load() || presented.load()) {
      std::this_thread::yield();
      return;
    }
    HWND content = window.Content();
    if (content == nullptr || !blit.MakeTarget(content, BareModel::Flip, target)) return;
    blit.Frame(bench.host.Context(), target);
    presentedAt.store(Now());
    presented.store(true);
  });
  const double start = Now();
  bool ok = window.Open(L"Bare bench creation", kCellWidth, kCellHeight);
  const double returned = Now();
  watching.store(true);
  ok = ok && WaitFor([&] { return presented.load(); });
  bench.host.Render().StopLoop();
  // The plugin's destroy releases the window's swap chain too: so does the timed part here.
  const double destroyStart = Now();
  target = BareTarget{};
  window.Close();
  const double destroyed = Now();
  if (!ok) return false;
  timings.toReturn.push_back(returned - start);
  timings.toFirstFrame.push_back(presentedAt.load() - start);
  timings.toDestroy.push_back(destroyed - destroyStart);
  return true;
}

double MedianMs(const std::vector<double>& seconds) { return Median(seconds) * 1000; }

}  // namespace

void MeasureCreation(Bench& bench) {
  BareBlit blit;
  if (!blit.Init(bench.host.Device(), bench.texture.Get())) {
    bench.report.Note("creation: the host's own blit could not be built; no creation figures");
    return;
  }
  // A first run of each, not counted: the plugin registers its class and its overlay makes its
  // device objects at its first frame (they stay, and hold device references of their own).
  Timings cold, coldBare;
  PluginRun(bench, bench.host.DeviceReferences(), cold);
  BareRun(bench, blit, coldBare);
  Pump(100);
  const ULONG idleReferences = bench.host.DeviceReferences();
  Timings plugin, bare;
  int failures = 0;
  for (int run = 0; run < kRuns; ++run) {
    if (!PluginRun(bench, idleReferences, plugin)) ++failures;
    if (!BareRun(bench, blit, bare)) ++failures;
  }
  if (plugin.toReturn.empty() || bare.toReturn.empty()) {
    bench.report.Note("creation: no run completed");
    return;
  }
  bench.report.Add({"ORVIK_CreateWindow, to return", "ms", MedianMs(plugin.toReturn), MedianMs(bare.toReturn),
                    "CreateWindowEx on a new thread"});
  bench.report.Add({"ORVIK_CreateWindow, to first presented frame", "ms", MedianMs(plugin.toFirstFrame),
                    MedianMs(bare.toFirstFrame), "the same + own swap chain + Present"});
  bench.report.Add({"ORVIK_DestroyWindow", "ms", MedianMs(plugin.toDestroy), MedianMs(bare.toDestroy),
                    "chain release + WM_CLOSE + thread join"});
  const std::string failed = failures ? "; " + std::to_string(failures) + " runs failed" : "";
  char note[240];
  std::snprintf(note, sizeof note,
                "creation: medians of %d alternating runs after one of each not counted (the plugin's first took "
                "%.1f ms to return, %.1f ms to its first frame)%s",
                kRuns, cold.toReturn.empty() ? 0.0 : cold.toReturn.front() * 1000,
                cold.toFirstFrame.empty() ? 0.0 : cold.toFirstFrame.front() * 1000, failed.c_str());
  bench.report.Note(note);
}

}  // namespace bench
