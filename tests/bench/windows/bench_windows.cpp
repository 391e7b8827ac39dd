// Many windows on one render thread: 1, 2, 4 and 16 plugin windows of 640 x 480, each frame's cost
// per window beside one window's in the same run, and beside as many of the host's bare windows
// composed in turn (a window that presents less often presents dearer under Wine, whoever draws it);
// then a game loop that issues every window's render event each frame through the paced event, and
// how often the slowest window is composed.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "bare_window.h"
#include "bench_common.h"

namespace bench {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCounts[] = {1, 2, 4, 16};
constexpr int kMostWindows = 16;
constexpr int kTrials = 5;
constexpr double kTrialSeconds = 0.6;
constexpr double kLoopSeconds = 3.0;
constexpr double kGameFrameSeconds = 0.001;
constexpr double kDisplayHz = 60.0;  // the lab's display

// Six across and three down on the benchmark's 6000 x 3600 screen, with room for the frames; the
// host's bare windows below them.
POINT Place(int k) { return POINT{(k % 6) * (kWidth + 20), (k / 6) * (kHeight + 50)}; }
POINT PlaceBare(int k) { return POINT{Place(k).x, Place(k).y + 3 * (kHeight + 50)}; }

void SetClientSize(HWND frame, POINT at) {
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  SetWindowPos(frame, HWND_TOP, at.x, at.y, kWidth + (outer.right - outer.left) - client.right,
               kHeight + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
}

bool OpenWindows(Bench& bench, std::vector<int32_t>& ids) {
  const orvik::host::PluginApi& api = bench.host.Api();
  for (int k = 0; k < kMostWindows; ++k) {
    RemoveSettingsFolder();
    const std::wstring caption = L"Orvik windows " + std::to_wstring(k);
    const int32_t id = api.createWindow(reinterpret_cast<const char16_t*>(caption.c_str()), kWidth, kHeight);
    if (id == 0) return false;
    ids.push_back(id);
    api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
    api.setStatusText(id, u"12:04  zoom 500");
    HWND frame = orvik::host::FindFloatWindow(caption);
    const double start = Now();
    while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
    SetClientSize(frame, Place(k));
    int32_t w = 0, h = 0;
    while (Now() - start < 3 && (w != kWidth || h != kHeight)) {
      api.getWindowSize(id, &w, &h);
      Pump(5);
    }
    if (w != kWidth || h != kHeight) return false;
  }
  Pump(200);
  return true;
}

// The host's bare windows, each with a flip chain of its own, as many as the plugin's.
bool OpenBareWindows(Bench& bench, const BareBlit& blit, BareWindow (&windows)[kMostWindows],
                     BareTarget (&targets)[kMostWindows]) {
  for (int k = 0; k < kMostWindows; ++k) {
    if (!windows[k].Open(L"Bare bench windows", kWidth, kHeight)) return false;
    const double start = Now();
    while (windows[k].Content() == nullptr && Now() - start < 3) Pump(5);
    SetClientSize(windows[k].Frame(), PlaceBare(k));
  }
  Pump(200);
  bool made = true;
  bench.host.Render().Run([&] {
    for (int k = 0; k < kMostWindows && made; ++k) {
      made = blit.MakeTarget(windows[k].Content(), BareModel::Flip, targets[k]) && targets[k].width == kWidth &&
             targets[k].height == kHeight;
    }
  });
  return made;
}

// Seconds a window's frame, GPU work included: rounds over the first n windows, `frame(k)` composing
// window k.
template <typename Frame>
double PerWindowFrame(Bench& bench, int n, Frame frame) {
  double perFrame = 0;
  bench.host.Render().Run([&] {
    for (int warm = 0; warm < 10; ++warm) {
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

struct Shares {
  double slowest = 0;  // composed frames a second of the window composed least often
  double fastest = 0;
};

// The game's loop for kLoopSeconds: its own 1 ms frame, then the paced render event of each of the
// first n windows. A window's share is how much its present count moved.
Shares GameLoop(Bench& bench, const std::vector<int32_t>& ids, int n) {
  const OrvikRenderEventFunc event = bench.host.Api().getRenderEventFunc();
  std::vector<uint32_t> before(n), after(n);
  double elapsed = 0;
  bench.host.Render().Run([&] {
    for (int k = 0; k < n; ++k) before[k] = bench.presentCount(ids[k]);
    const double start = Now();
    while (Now() - start < kLoopSeconds) {
      const double gameEnd = Now() + kGameFrameSeconds;
      while (Now() < gameEnd) {
      }
      for (int k = 0; k < n; ++k) event(ids[k]);
    }
    FinishGpuWork(bench.host.Device(), bench.host.Context());
    elapsed = Now() - start;
    for (int k = 0; k < n; ++k) after[k] = bench.presentCount(ids[k]);
  });
  Shares shares{1e9, 0};
  for (int k = 0; k < n; ++k) {
    const double rate = static_cast<double>(after[k] - before[k]) / elapsed;
    shares.slowest = std::min(shares.slowest, rate);
    shares.fastest = std::max(shares.fastest, rate);
  }
  return shares;
}

}  // namespace

void MeasureWindows(Bench& bench) {
  std::vector<int32_t> ids;
  if (!OpenWindows(bench, ids)) {
    bench.report.Note("windows: 16 windows of 640x480 could not be opened");
    for (int32_t id : ids) bench.host.Api().destroyWindow(id);
    return;
  }
  BareBlit blit;
  BareWindow bareWindows[kMostWindows];
  BareTarget bareTargets[kMostWindows];
  const bool bare =
      blit.Init(bench.host.Device(), bench.texture.Get()) && OpenBareWindows(bench, blit, bareWindows, bareTargets);
  if (!bare) bench.report.Note("windows: the host's bare windows could not be opened; no bare rows");
  ID3D11DeviceContext* context = bench.host.Context();
  constexpr int kSets = static_cast<int>(std::size(kCounts));
  std::vector<double> perWindow[kSets], perBareWindow[kSets];
  for (int trial = 0; trial < kTrials; ++trial) {
    for (int step = 0; step < kSets; ++step) {
      const int set = (trial + step) % kSets;
      perWindow[set].push_back(PerWindowFrame(bench, kCounts[set], [&](int k) { bench.composeEveryEvent(ids[k]); }));
      if (bare) {
        perBareWindow[set].push_back(
            PerWindowFrame(bench, kCounts[set], [&](int k) { blit.Frame(context, bareTargets[k]); }));
      }
    }
  }
  const double one = Median(perWindow[0]) * 1000;
  const double oneBare = Median(perBareWindow[0]) * 1000;
  for (int set = 0; set < kSets; ++set) {
    const int n = kCounts[set];
    const std::string label = std::to_string(n) + (n == 1 ? " window" : " windows") + " 640x480";
    const double plugin = Median(perWindow[set]) * 1000;
    bench.report.Add({"frame per window to GPU idle, " + label + ", overlay at rest", "ms", plugin,
                      set == 0 ? 0.0 : one, set == 0 ? "" : "one window's, in turn"});
    if (!bare) continue;
    const double host = Median(perBareWindow[set]) * 1000;
    bench.report.Add({"host's bare frame per window to GPU idle, " + label, "ms", host, set == 0 ? 0.0 : oneBare,
                      set == 0 ? "" : "one bare window's, in turn"});
    bench.report.Add({"frame per window to GPU idle, " + label + ", overlay at rest, against the bare", "ms", plugin,
                      host, "host's bare frame per window, as many windows"});
  }
  bench.host.Render().Run([&] {
    for (BareTarget& target : bareTargets) target = BareTarget{};
  });
  for (int n : kCounts) {
    if (n == 1) continue;
    const Shares shares = GameLoop(bench, ids, n);
    const std::string label = std::to_string(n) + " windows 640x480, game frame 1 ms, paced events";
    const double share = kDisplayHz / n;
    bench.report.Add({label + ": slowest window's composed frames a second", "1/s", shares.slowest, share,
                      "display rate / windows"});
    bench.report.Add({label + ": fastest window's composed frames a second", "1/s", shares.fastest, share,
                      "display rate / windows"});
  }
  for (int32_t id : ids) bench.host.Api().destroyWindow(id);
  bench.report.Note(
      "windows: " + std::to_string(kTrials) +
      " alternating trials a count, every event composed, back to back, the plugin's windows and as many of the "
      "host's bare windows (flip chains, below them) in turn; then " +
      std::to_string(static_cast<int>(kLoopSeconds)) +
      " s of a game loop issuing each window's paced render event every game frame");
  std::printf("  many windows measured\n");
  std::fflush(stdout);
}

}  // namespace bench
