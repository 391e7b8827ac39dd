// Frame composition on the render thread: 1, 4 and 16 small windows and one window at 1280 x 720 and
// 1920 x 1080, the plugin's frame with and without its overlay beside the host's own blit done bare
// on a flip chain as the plugin's, and done as a guest must (the state it changes captured and restored).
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

// Per frame, the GPU work waited for at the end of each trial; trials of the four alternate.
constexpr int kTrials = 6;
constexpr double kTrialSeconds = 0.4;
constexpr int kWarmUpRounds = 20;

// The window sets measured: `windows` windows in grid cells, or one whose client area is set exactly.
struct Layout {
  int windows;
  int clientWidth = 0;  // 0: the grid cell's own client area
  int clientHeight = 0;
};
constexpr Layout kLayouts[] = {{1}, {4}, {16}, {1, 1280, 720}, {1, 1920, 1080}};

enum Variant { kBare, kGuest, kWithOverlay, kWithoutOverlay, kVariants };

std::wstring Caption(const wchar_t* prefix, int k) { return prefix + std::to_wstring(k); }

// Sizes the top-level window so that its client area is w x h.
void SetClientSize(HWND frame, int w, int h) {
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  const int frameW = (outer.right - outer.left) - client.right;
  const int frameH = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(frame, HWND_TOP, 0, 0, w + frameW, h + frameH, SWP_NOACTIVATE);
}

// Places window k of the layout: in its grid cell, or at the screen's corner at its exact size.
void Place(const Layout& layout, HWND frame, int k) {
  if (layout.clientWidth > 0) {
    SetClientSize(frame, layout.clientWidth, layout.clientHeight);
  } else {
    const POINT cell = Cell(k);
    SetWindowPos(frame, HWND_TOP, cell.x, cell.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

struct PluginSet {
  std::vector<int32_t> ids;
  std::vector<HWND> frames;
  std::vector<SIZE> clients;
};

bool OpenPluginSet(Bench& bench, const Layout& layout, PluginSet& set) {
  const orvik::host::PluginApi& api = bench.host.Api();
  for (int k = 0; k < layout.windows; ++k) {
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
    Place(layout, frame, k);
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
    if (layout.clientWidth > 0 && (w != layout.clientWidth || h != layout.clientHeight)) return false;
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

bool OpenBareSet(Bench& bench, const BareBlit& blit, const Layout& layout, BareSet& set) {
  const int n = layout.windows;
  for (int k = 0; k < n; ++k) {
    const std::wstring caption = Caption(L"Bare bench ", k);
    auto window = std::make_unique<BareWindow>();
    if (!window->Open(caption.c_str(), kCellWidth, kCellHeight)) return false;
    const double start = Now();
    while (window->Content() == nullptr && Now() - start < 3) Pump(5);
    Place(layout, window->Frame(), k);
    Pump(20);
    set.frames.push_back(window->Frame());
    set.windows.push_back(std::move(window));
  }
  set.targets.resize(n);
  bool made = true;
  bench.host.Render().Run([&] {
    for (int k = 0; k < n; ++k)
      made = blit.MakeTarget(set.windows[k]->Content(), BareModel::Flip, set.targets[k]) && made;
  });
  if (layout.clientWidth > 0) {
    for (const BareTarget& target : set.targets) {
      made = made && target.width == layout.clientWidth && target.height == layout.clientHeight;
    }
  }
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

// Seconds a frame: rounds over all n windows for about kTrialSeconds on the render thread, the GPU's
// work included. Each call's own time, from its start to its return, goes into `calls`.
double TimeRounds(Bench& bench, int n, const std::function<void(int)>& frame, std::vector<double>& calls) {
  double perFrame = 0;
  bench.host.Render().Run([&] {
    for (int r = 0; r < kWarmUpRounds; ++r) {
      for (int k = 0; k < n; ++k) frame(k);
    }
    FinishGpuWork(bench.host.Device(), bench.host.Context());
    const double start = Now();
    int rounds = 0;
    do {
      for (int k = 0; k < n; ++k) {
        const double callStart = Now();
        frame(k);
        calls.push_back(Now() - callStart);
      }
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

void MeasureLayout(Bench& bench, const BareBlit& blit, const Layout& layout) {
  // Every call composes: what is measured is a composed frame, whatever the pacing would let through.
  const OrvikRenderEventFunc renderEvent = bench.composeEveryEvent;
  const int n = layout.windows;
  PluginSet plugin;
  BareSet bare;
  const std::string windows = std::to_string(n) + (n == 1 ? " window" : " windows");
  if (!OpenPluginSet(bench, layout, plugin) || !OpenBareSet(bench, blit, layout, bare)) {
    bench.report.Note("frames: " + windows + " could not be opened at the size asked for");
    ClosePluginSet(bench, plugin);
    CloseBareSet(bench, bare);
    return;
  }
  const std::string label =
      windows + " " + std::to_string(plugin.clients[0].cx) + "x" + std::to_string(plugin.clients[0].cy);
  // Every plugin window must really present: each new swap chain holds a reference on the device.
  // Counted once both sets exist, so the baseline's own chains are not taken for the plugin's.
  const ULONG referencesBefore = bench.host.DeviceReferences();
  bench.host.Render().Run([&] {
    for (int32_t id : plugin.ids) renderEvent(id);
  });
  const bool presenting = bench.host.DeviceReferences() >= referencesBefore + static_cast<ULONG>(n);
  // Each trial goes the same way: its windows on top, the overlay switched, a pause, warm-up frames,
  // timed frames. The order of the four turns from trial to trial.
  std::vector<double> times[kVariants];
  std::vector<double> calls[kVariants];
  for (std::vector<double>& variantCalls : calls) variantCalls.reserve(1 << 18);  // no growth while timing
  ID3D11DeviceContext* context = bench.host.Context();
  for (int trial = 0; trial < kTrials; ++trial) {
    for (int step = 0; step < kVariants; ++step) {
      const int variant = (trial + step) % kVariants;
      std::function<void(int)> frame;
      if (variant == kBare || variant == kGuest) {
        Raise(bare.frames);
        if (variant == kBare) {
          frame = [&](int k) { blit.Frame(context, bare.targets[k]); };
        } else {
          frame = [&](int k) { blit.GuestFrame(context, bare.targets[k]); };
        }
      } else {
        SetOverlay(bench, variant == kWithOverlay);
        Raise(plugin.frames);
        frame = [&](int k) { renderEvent(plugin.ids[k]); };
      }
      times[variant].push_back(TimeRounds(bench, n, frame, calls[variant]));
    }
  }
  SetOverlay(bench, true);

  const auto ms = [&](Variant v) { return Median(times[v]) * 1000; };
  const std::string bareName = "host's blit + flip Present (no state kept)";
  const std::string guestName = "host's blit + flip Present + state capture/restore";
  bench.report.Add({"frame, " + label + ", with overlay", "ms", ms(kWithOverlay), ms(kBare), bareName});
  bench.report.Add({"frame, " + label + ", with overlay", "ms", ms(kWithOverlay), ms(kWithoutOverlay),
                    "the plugin's frame without overlay"});
  bench.report.Add({"frame, " + label + ", without overlay", "ms", ms(kWithoutOverlay), ms(kGuest), guestName});
  bench.report.Add({"host's guest frame, " + label, "ms", ms(kGuest), ms(kBare), bareName});
  const auto callMs = [&](Variant v, double share) { return Percentile(calls[v], share) * 1000; };
  bench.report.Add({"render event, " + label + ", with overlay, median", "ms", callMs(kWithOverlay, 0.5),
                    callMs(kGuest, 0.5), "host's guest frame call, median"});
  bench.report.Add({"render event, " + label + ", with overlay, p99", "ms", callMs(kWithOverlay, 0.99),
                    callMs(kGuest, 0.99), "host's guest frame call, p99"});

  char spread[240];
  const auto low = [&](Variant v) { return *std::min_element(times[v].begin(), times[v].end()) * 1000; };
  const auto high = [&](Variant v) { return *std::max_element(times[v].begin(), times[v].end()) * 1000; };
  std::snprintf(spread, sizeof spread,
                "frames, %s: trials ranged %.3f-%.3f ms with overlay, %.3f-%.3f without, %.3f-%.3f host's guest, "
                "%.3f-%.3f host's bare; %zu render events timed with overlay",
                label.c_str(), low(kWithOverlay), high(kWithOverlay), low(kWithoutOverlay), high(kWithoutOverlay),
                low(kGuest), high(kGuest), low(kBare), high(kBare), calls[kWithOverlay].size());
  bench.report.Note(spread);
  if (!presenting) bench.report.Note("frames: " + label + ": the plugin's windows did not all present");
  ClosePluginSet(bench, plugin);
  CloseBareSet(bench, bare);
  std::printf("  frames at %s measured\n", label.c_str());
  std::fflush(stdout);
}

}  // namespace

void MeasureFrames(Bench& bench) {
  BareBlit blit;
  if (!blit.Init(bench.host.Device(), bench.texture.Get())) {
    bench.report.Note("frames: the host's own blit could not be built; no frame figures");
    return;
  }
  for (const Layout& layout : kLayouts) MeasureLayout(bench, blit, layout);
  bench.report.Note("frames: texture 512x512; a frame is the median over " + std::to_string(kTrials) +
                    " alternating trials of the time per frame, GPU work waited for; a render event is one call's "
                    "time on the render thread, from its start to its return, over every timed call");
}

}  // namespace bench
