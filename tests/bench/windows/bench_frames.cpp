// Frame composition on the render thread at 1, 4 and 16 windows: the plugin's frame with its overlay,
// without it, and the host's own blit into its own swap chains of the same size.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bare_window.h"
#include "bench_common.h"

namespace bench {
namespace {

// Per frame, the GPU work waited for at the end of each trial; trials of the three alternate.
constexpr int kTrials = 6;
constexpr double kTrialSeconds = 0.4;
constexpr int kWarmUpRounds = 20;

std::wstring Caption(const wchar_t* prefix, int k) { return prefix + std::to_wstring(k); }

struct PluginSet {
  std::vector<int32_t> ids;
  std::vector<HWND> frames;
  std::vector<SIZE> clients;
};

bool OpenPluginSet(Bench& bench, int n, PluginSet& set) {
  const orvik::host::PluginApi& api = bench.host.Api();
  for (int k = 0; k < n; ++k) {
    RemoveSettingsFolder();
    const std::wstring caption = Caption(L"Orvik bench ", k);
    const int32_t id = api.createWindow(reinterpret_cast<const char16_t*>(caption.c_str()), kCellWidth, kCellHeight);
    if (id == 0) return false;
    set.ids.push_back(id);
    api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
    HWND frame = orvik::host::FindFloatWindow(caption);
    set.frames.push_back(frame);
    const double start = Now();
    while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
    const POINT cell = Cell(k);
    SetWindowPos(frame, HWND_TOP, cell.x, cell.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(frame, &client);
    set.clients.push_back(SIZE{client.right, client.bottom});
    int32_t w = 0, h = 0;
    while (Now() - start < 3) {
      api.getWindowSize(id, &w, &h);
      if (w == client.right && h == client.bottom) break;
      Pump(5);
    }
    if (w != client.right || h != client.bottom || w <= 0) return false;
  }
  return true;
}

void ClosePluginSet(Bench& bench, PluginSet& set) {
  for (int32_t id : set.ids) bench.host.Api().destroyWindow(id);
  set = PluginSet{};
}

struct BareSet {
  std::vector<std::unique_ptr<BareWindow>> windows;
  std::vector<BareTarget> targets;
  std::vector<HWND> frames;
};

bool OpenBareSet(Bench& bench, const BareBlit& blit, int n, BareSet& set) {
  for (int k = 0; k < n; ++k) {
    const std::wstring caption = Caption(L"Bare bench ", k);
    auto window = std::make_unique<BareWindow>();
    if (!window->Open(caption.c_str(), kCellWidth, kCellHeight)) return false;
    const double start = Now();
    while (window->Content() == nullptr && Now() - start < 3) Pump(5);
    const POINT cell = Cell(k);
    SetWindowPos(window->Frame(), HWND_TOP, cell.x, cell.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    Pump(20);
    set.frames.push_back(window->Frame());
    set.windows.push_back(std::move(window));
  }
  set.targets.resize(n);
  bool made = true;
  bench.host.Render().Run([&] {
    for (int k = 0; k < n; ++k) made = blit.MakeTarget(set.windows[k]->Content(), set.targets[k]) && made;
  });
  return made;
}

void CloseBareSet(Bench& bench, BareSet& set) {
  bench.host.Render().Run([&] { set.targets.clear(); });
  set = BareSet{};
}

// The set to be measured goes on top, so that every window of it is fully on the screen.
void Raise(const std::vector<HWND>& frames) {
  for (HWND frame : frames) SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump(100);
}

// Seconds a frame: rounds over all n windows for about kTrialSeconds on the render thread.
double TimeRounds(Bench& bench, int n, const std::function<void(int)>& frame) {
  double perFrame = 0;
  bench.host.Render().Run([&] {
    for (int r = 0; r < kWarmUpRounds; ++r) {
      for (int k = 0; k < n; ++k) frame(k);
    }
    FinishGpuWork(bench.host.Device(), bench.host.Context());
    const double start = Now();
    int rounds = 0;
    do {
      for (int k = 0; k < n; ++k) frame(k);
      ++rounds;
    } while (Now() - start < kTrialSeconds);
    FinishGpuWork(bench.host.Device(), bench.host.Context());
    perFrame = (Now() - start) / (static_cast<double>(rounds) * n);
  });
  return perFrame;
}

void SetOverlay(Bench& bench, bool on) {
  bench.host.Render().Run([&] { bench.setOverlay(on); });
}

}  // namespace

void MeasureFrames(Bench& bench) {
  BareBlit blit;
  if (!blit.Init(bench.host.Device(), bench.texture.Get())) {
    bench.report.Note("frames: the host's own blit could not be built; no frame figures");
    return;
  }
  const OrvikRenderEventFunc renderEvent = bench.host.Api().getRenderEventFunc();
  for (int n : {1, 4, 16}) {
    const ULONG referencesBefore = bench.host.DeviceReferences();
    PluginSet plugin;
    BareSet bare;
    if (!OpenPluginSet(bench, n, plugin) || !OpenBareSet(bench, blit, n, bare)) {
      bench.report.Note("frames: " + std::to_string(n) + " windows could not be opened");
      ClosePluginSet(bench, plugin);
      CloseBareSet(bench, bare);
      continue;
    }
    // Every plugin window must really present: each swap chain holds a reference on the device.
    bench.host.Render().Run([&] {
      for (int32_t id : plugin.ids) renderEvent(id);
    });
    const bool presenting = bench.host.DeviceReferences() >= referencesBefore + static_cast<ULONG>(n);
    // Each trial goes the same way: its windows on top, the overlay switched, a pause, warm-up
    // frames, timed frames. The order of the three turns from trial to trial.
    std::vector<double> times[3];
    for (int trial = 0; trial < kTrials; ++trial) {
      for (int step = 0; step < 3; ++step) {
        const int variant = (trial + step) % 3;
        if (variant == 0) {
          Raise(bare.frames);
          times[0].push_back(
              TimeRounds(bench, n, [&](int k) { blit.Frame(bench.host.Context(), bare.targets[k]); }));
        } else {
          SetOverlay(bench, variant == 1);
          Raise(plugin.frames);
          times[variant].push_back(TimeRounds(bench, n, [&](int k) { renderEvent(plugin.ids[k]); }));
        }
      }
    }
    SetOverlay(bench, true);
    const std::vector<double>& baseline = times[0];
    const std::vector<double>& withOverlay = times[1];
    const std::vector<double>& withoutOverlay = times[2];
    const std::string windows = std::to_string(n) + (n == 1 ? " window" : " windows");
    const std::string size = std::to_string(plugin.clients[0].cx) + "x" + std::to_string(plugin.clients[0].cy);
    const double baselineMs = Median(baseline) * 1000;
    bench.report.Add({"frame, " + windows + ", with overlay", "ms", Median(withOverlay) * 1000, baselineMs,
                      "host's own blit + Present"});
    bench.report.Add({"frame, " + windows + ", without overlay", "ms", Median(withoutOverlay) * 1000, baselineMs,
                      "host's own blit + Present"});
    char spread[200];
    const auto low = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()) * 1000; };
    const auto high = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()) * 1000; };
    std::snprintf(spread, sizeof spread,
                  "frames, %s: trials ranged %.3f-%.3f ms with overlay, %.3f-%.3f without, %.3f-%.3f host's own",
                  windows.c_str(), low(withOverlay), high(withOverlay), low(withoutOverlay), high(withoutOverlay),
                  low(baseline), high(baseline));
    bench.report.Note(spread);
    if (n == 1) bench.report.Note("frames: client areas of " + size + ", texture 512x512, medians of " +
                                  std::to_string(kTrials) + " alternating trials, GPU work waited for");
    if (!presenting) bench.report.Note("frames: " + windows + ": the plugin's windows did not all present");
    ClosePluginSet(bench, plugin);
    CloseBareSet(bench, bare);
    std::printf("  frames at %s measured\n", windows.c_str());
    std::fflush(stdout);
  }
}

}  // namespace bench
