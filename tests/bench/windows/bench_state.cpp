// The engine's state kept around a frame, on its own: the plugin's state block captures an engine's
// full binding before the host's blit and restores it after, one frame every display interval, beside
// the host's bare blit and Present of the same window in turn with it.
#include <cstdio>
#include <string>
#include <vector>

#include "bare_window.h"
#include "bench_common.h"
#include "engine_state.h"
#include "render/pipeline_state_backup.h"

namespace bench {
namespace {

// Times the saving and restoring of an engine's pipeline state around the host's blit, with the
// blit alone as the baseline. Setup makes the window and its flip target, a paced loop then
// alternates a bare frame with a kept one, and a second loop repeats the state block without
// pacing or blits. All drawing goes through the render thread's Run, whose lambdas fill the sample
// vectors that are turned into figures afterwards. Samples are kept in seconds and scaled by 1e6
// to microseconds when reported.
constexpr double kInterval = 1.0 / 60.0;
constexpr int kFrames = 300;
constexpr int kWarmUp = 20;
constexpr int kHotRounds = 2000;
constexpr int kWidth = 312;
constexpr int kHeight = 166;

}  // namespace

void MeasureStateBackup(Bench& bench) {
  BareBlit blit;
  EngineState engine;
  BareWindow window;
  BareTarget target;
  if (!blit.Init(bench.host.Device(), bench.texture.Get()) || !engine.Build(bench.host.Device(), kWidth, kHeight) ||
      !window.Open(L"Bare bench state", kWidth, kHeight)) {
    bench.report.Note("state: the host's blit, the engine's state or the window could not be made; no figures");
    return;
  }
  const double start = Now();
  while (window.Content() == nullptr && Now() - start < 3) Pump(5);
  RECT outer{}, client{};
  GetWindowRect(window.Frame(), &outer);
  GetClientRect(window.Frame(), &client);
  SetWindowPos(window.Frame(), HWND_TOP, 0, 0, kWidth + (outer.right - outer.left) - client.right,
               kHeight + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
  Pump(100);
  bool made = false;
  // The target is made on the render thread, which also draws to it and releases it at the end.
  bench.host.Render().Run([&] { made = blit.MakeTarget(window.Content(), BareModel::Flip, target); });
  if (!made) {
    bench.report.Note("state: the host's flip chain could not be made; no figures");
    return;
  }

  std::vector<double> bare, capture, restore;
  bench.host.Render().Run([&] {
    ID3D11DeviceContext* context = bench.host.Context();
    double next = Now();
    // 320 passes, of which the last 300 are recorded. Each pass uses two display intervals, one
    // for the bare frame and one for the kept one, so the loop lasts about 10.7 seconds.
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
      // The bare frame, then the same frame with the engine's state kept around it.
      next += kInterval;
      while (Now() < next) {
        if (next - Now() > 0.002) Sleep(1);
      }
      const double bareStart = Now();
      blit.Frame(context, target);
      const double bareEnd = Now();
      // Outside the timed span: the GPU work of the bare frame is finished here so that it does
      // not run into the timing of the kept frame.
      FinishGpuWork(bench.host.Device(), context);

      next += kInterval;
      while (Now() < next) {
        if (next - Now() > 0.002) Sleep(1);
      }
      // Bound before the clock starts, so the cost of setting the engine's state is not counted as
      // part of the save.
      engine.Bind(context);
      const double captureStart = Now();
      {
        orvik::PipelineStateBackup backup;
        backup.Capture(context);
        // Counted in the save figure, as `captured` is read only after it.
        backup.UnbindUnusedStages(context);
        const double captured = Now();
        blit.Frame(context, target);
        const double restoreStart = Now();
        backup.Restore(context);
        const double restored = Now();
        if (frame >= kWarmUp) {
          capture.push_back(captured - captureStart);
          restore.push_back(restored - restoreStart);
        }
      }
      FinishGpuWork(bench.host.Device(), context);
      if (frame >= kWarmUp) bare.push_back(bareEnd - bareStart);
    }
  });
  // The same block back to back on a busy thread, the engine's state set again before each capture.
  std::vector<double> hot;
  hot.reserve(kHotRounds);
  bench.host.Render().Run([&] {
    ID3D11DeviceContext* context = bench.host.Context();
    for (int k = 0; k < kWarmUp + kHotRounds; ++k) {
      engine.Bind(context);
      const double hotStart = Now();
      {
        // The inner scope ends before the time is read, so destroying the backup counts here. In
        // the paced loop it falls after `restored` and is in neither figure.
        orvik::PipelineStateBackup backup;
        backup.Capture(context);
        backup.UnbindUnusedStages(context);
        backup.Restore(context);
      }
      if (k >= kWarmUp) hot.push_back(Now() - hotStart);
    }
    FinishGpuWork(bench.host.Device(), context);
    // Assigning an empty target drops what the old one held while still on the render thread.
    target = BareTarget{};
  });

  // Summed frame by frame, because a median of sums is not the sum of medians: saves of 2, 3, 10
  // and restores of 5, 1, 1 give sums 7, 4, 11 with median 7, while the separate medians add up to
  // 4.
  std::vector<double> both(capture.size());
  for (size_t k = 0; k < both.size(); ++k) both[k] = capture[k] + restore[k];
  const std::string label = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string bareName = "host's blit + flip Present, render-thread call, median";
  bench.report.Add({"state save + restore on the render thread, " + label + ", median", "us", Median(both) * 1e6,
                    Median(bare) * 1e6, bareName});
  // The 90th percentile is still set against the median bare frame, so its ratio does not compare
  // like with like.
  bench.report.Add({"state save + restore on the render thread, " + label + ", p90", "us", Percentile(both, 0.9) * 1e6,
                    Median(bare) * 1e6, bareName});
  bench.report.Add({"state save + restore back to back on a busy render thread, median", "us", Median(hot) * 1e6,
                    Median(bare) * 1e6, bareName});
  bench.report.Add(
      {"state save alone, " + label + ", median", "us", Median(capture) * 1e6, Median(bare) * 1e6, bareName});
  bench.report.Add(
      {"state restore alone, " + label + ", median", "us", Median(restore) * 1e6, Median(bare) * 1e6, bareName});
  bench.report.Note("state: " + std::to_string(kFrames) +
                    " frames each, one every 1/60 s; an engine's full binding (two targets and depth, vertex, pixel "
                    "and compute programs, two of each slot) set before each kept frame");
  std::printf("  state save and restore measured\n");
  std::fflush(stdout);
}

}  // namespace bench
