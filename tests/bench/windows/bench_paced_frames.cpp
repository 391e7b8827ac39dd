// Composed frames one display interval apart, as a paced game sees them: the plugin's frame with its
// overlay still, with its overlay redrawn every frame and without it, each beside the host's own blit
// and Present of the same size, timed in the same trial under the same load.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bare_window.h"
#include "bench_common.h"

namespace bench {
namespace {

constexpr double kInterval = 1.0 / 60.0;  // the lab's display
constexpr int kFramesPerRun = 45;
constexpr int kWarmUpFrames = 8;
constexpr int kTrials = 6;

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{312, 166}, {1280, 720}, {1920, 1080}};

enum Variant { kBare, kGuest, kStill, kRedrawn, kNoOverlay, kVariants };
constexpr const char* kVariantNames[kVariants] = {
    "host's blit + Present",
    "host's blit + Present + view + state capture/restore",
    "plugin's frame, overlay still",
    "plugin's frame, overlay redrawn every frame (status line changing)",
    "plugin's frame without overlay",
};

void SetClientSize(HWND frame, int w, int h) {
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  SetWindowPos(frame, HWND_TOP, 0, 0, w + (outer.right - outer.left) - client.right,
               h + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
}

bool OpenPluginWindow(Bench& bench, Size size, int32_t& id, HWND& frame) {
  const orvik::host::PluginApi& api = bench.host.Api();
  RemoveSettingsFolder();
  id = api.createWindow(u"Orvik bench paced", size.width, size.height);
  if (id == 0) return false;
  api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
  api.setStatusText(id, u"12:04  zoom 500");
  frame = orvik::host::FindFloatWindow(L"Orvik bench paced");
  const double start = Now();
  while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
  SetClientSize(frame, size.width, size.height);
  int32_t w = 0, h = 0;
  while (Now() - start < 3 && (w != size.width || h != size.height)) {
    api.getWindowSize(id, &w, &h);
    Pump(5);
  }
  return w == size.width && h == size.height;
}

bool OpenBareWindow(Bench& bench, const BareBlit& blit, Size size, BareWindow& window, BareTarget& target) {
  if (!window.Open(L"Bare bench paced", size.width, size.height)) return false;
  const double start = Now();
  while (window.Content() == nullptr && Now() - start < 3) Pump(5);
  SetClientSize(window.Frame(), size.width, size.height);
  Pump(50);
  bool made = false;
  bench.host.Render().Run([&] { made = blit.MakeTarget(window.Content(), target); });
  return made && target.width == size.width && target.height == size.height;
}

// On the render thread: frames one interval apart, each timed from the call to the end of its GPU
// work. The query that waits for the GPU is made before the clock starts.
std::vector<double> PacedRun(Bench& bench, const std::function<void()>& frame) {
  std::vector<double> times;
  times.reserve(kFramesPerRun);
  bench.host.Render().Run([&] {
    ID3D11DeviceContext* context = bench.host.Context();
    D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    ComPtr<ID3D11Query> query;
    if (FAILED(bench.host.Device()->CreateQuery(&desc, query.Put()))) return;
    double next = Now();
    for (int f = 0; f < kWarmUpFrames + kFramesPerRun; ++f) {
      next += kInterval;
      while (Now() < next) {
        if (next - Now() > 0.002) Sleep(1);
      }
      const double start = Now();
      frame();
      context->End(query.Get());
      BOOL done = FALSE;
      while (context->GetData(query.Get(), &done, sizeof done, 0) == S_FALSE) {
      }
      if (f >= kWarmUpFrames) times.push_back(Now() - start);
    }
  });
  return times;
}

void MeasureSize(Bench& bench, const BareBlit& blit, Size size) {
  const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height);
  const orvik::host::PluginApi& api = bench.host.Api();
  const OrvikRenderEventFunc renderEvent = api.getRenderEventFunc();
  int32_t id = 0;
  HWND pluginFrame = nullptr;
  BareWindow bareWindow;
  BareTarget target;
  if (!OpenPluginWindow(bench, size, id, pluginFrame) || !OpenBareWindow(bench, blit, size, bareWindow, target)) {
    bench.report.Note("paced frames: the windows could not be opened at " + label);
    if (id != 0) api.destroyWindow(id);
    bench.host.Render().Run([&] { target = BareTarget{}; });
    return;
  }
  ID3D11DeviceContext* context = bench.host.Context();
  int toggle = 0;
  const std::function<void()> frames[kVariants] = {
      [&] { blit.Frame(context, target); },
      [&] { blit.GuestFrame(context, target, bench.texture.Get()); },
      [&] { renderEvent(id); },
      [&] {
        api.setStatusText(id, (++toggle & 1) != 0 ? u"12:04  zoom 501" : u"12:04  zoom 500");
        renderEvent(id);
      },
      [&] { renderEvent(id); },
  };

  // Per trial, the median frame of each variant; the variants' order turns from trial to trial, and
  // each ratio pairs a variant with the bare frame of its own trial.
  std::vector<double> medians[kVariants];
  std::vector<double> ratios[kVariants];
  for (int trial = 0; trial < kTrials; ++trial) {
    double trialMedian[kVariants] = {};
    for (int step = 0; step < kVariants; ++step) {
      const int variant = (trial + step) % kVariants;
      const bool plugin = variant >= kStill;
      SetWindowPos(plugin ? pluginFrame : bareWindow.Frame(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      Pump(50);
      bench.host.Render().Run([&] { bench.setOverlay(variant != kNoOverlay); });
      if (variant == kStill) api.setStatusText(id, u"12:04  zoom 500");
      trialMedian[variant] = Median(PacedRun(bench, frames[variant]));
      medians[variant].push_back(trialMedian[variant]);
    }
    for (int v = 0; v < kVariants; ++v) {
      if (trialMedian[kBare] > 0) ratios[v].push_back(trialMedian[v] / trialMedian[kBare]);
    }
  }
  bench.host.Render().Run([&] { bench.setOverlay(true); });
  api.destroyWindow(id);
  bench.host.Render().Run([&] { target = BareTarget{}; });
  bareWindow.Close();

  const double bareMs = Median(medians[kBare]) * 1000;
  std::string spread = "paced frames, " + label + ": ratio to the bare frame of the same trial ranged";
  for (int v = kGuest; v < kVariants; ++v) {
    bench.report.Add({"paced frame, " + label + ", " + kVariantNames[v], "ms", Median(medians[v]) * 1000, bareMs,
                      std::string(kVariantNames[kBare]) + ", paced alike"});
    char part[160];
    std::snprintf(part, sizeof part, " %.3f-%.3f (median %.3f) %s;",
                  *std::min_element(ratios[v].begin(), ratios[v].end()),
                  *std::max_element(ratios[v].begin(), ratios[v].end()), Median(ratios[v]), kVariantNames[v]);
    spread += part;
  }
  bench.report.Note(spread);
  std::printf("  paced frames at %s measured\n", label.c_str());
  std::fflush(stdout);
}

}  // namespace

void MeasurePacedFrames(Bench& bench) {
  BareBlit blit;
  if (!blit.Init(bench.host.Device(), bench.texture.Get())) {
    bench.report.Note("paced frames: the host's own blit could not be built; no figures");
    return;
  }
  for (const Size& size : kSizes) MeasureSize(bench, blit, size);
  bench.report.Note("paced frames: one frame every 1/60 s on the render thread, each timed from its call to the end "
                    "of its GPU work; " +
                    std::to_string(kTrials) + " trials of " + std::to_string(kFramesPerRun) +
                    " frames a variant, the variants' order turning; a figure is the median of the trials' medians");
}

}  // namespace bench
