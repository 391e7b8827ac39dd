// Where the overlay's time goes in one render event: the UI library's frame (compass and toolbar)
// and its renderer's draw, that draw's fixed part and its state keeping, and what is drawn.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_common.h"

namespace bench {
namespace {

constexpr int kWarmUpFrames = 200;
constexpr int kFrames = 1000;
constexpr int kTrials = 4;

void Profile(Bench& bench, int width, int height) {
  const orvik::host::PluginApi& api = bench.host.Api();
  const OrvikRenderEventFunc renderEvent = api.getRenderEventFunc();
  RemoveSettingsFolder();
  const int32_t id = api.createWindow(u"Orvik bench overlay", width, height);
  if (id == 0) return;
  api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
  api.setStatusText(id, u"12:04  zoom 500");
  HWND frame = orvik::host::FindFloatWindow(L"Orvik bench overlay");
  const double start = Now();
  while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  SetWindowPos(frame, HWND_TOP, 0, 0, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
  int32_t w = 0, h = 0;
  while (Now() - start < 3 && (w != width || h != height)) {
    api.getWindowSize(id, &w, &h);
    Pump(5);
  }
  const std::string label = std::to_string(w) + "x" + std::to_string(h);

  // Per frame: the whole render event with and without the overlay, and with it the overlay's
  // parts as the backend's stopwatch saw them (read after each event, outside the timed call). The
  // status line changes before every event, so that the UI runs in each: an overlay at rest has no
  // parts to profile.
  int toggle = 0;
  const auto changeStatus = [&] {
    api.setStatusText(id, (++toggle & 1) != 0 ? u"12:04  zoom 501" : u"12:04  zoom 500");
  };
  std::vector<double> with, without, ui, renderer, empty, state;
  for (std::vector<double>* v : {&with, &without, &ui, &renderer, &empty, &state}) v->reserve(kTrials * kFrames);
  OrvikBenchOverlayProfile sums{};
  for (int trial = 0; trial < kTrials; ++trial) {
    for (bool overlay : {trial % 2 == 0, trial % 2 != 0}) {
      bench.host.Render().Run([&] {
        bench.setOverlay(overlay);
        for (int f = 0; f < kWarmUpFrames; ++f) {
          changeStatus();
          renderEvent(id);
        }
        FinishGpuWork(bench.host.Device(), bench.host.Context());
        bench.overlayProfile(false, nullptr);
        for (int f = 0; f < kFrames; ++f) {
          changeStatus();
          const double callStart = Now();
          renderEvent(id);
          (overlay ? with : without).push_back(Now() - callStart);
          OrvikBenchOverlayProfile one{};
          bench.overlayProfile(false, &one);
          if (!overlay || one.frames != 1) continue;
          ui.push_back(one.uiSeconds);
          renderer.push_back(one.rendererSeconds);
          sums.frames += 1;
          sums.vertices += one.vertices;
          sums.compassVertices += one.compassVertices;
          sums.drawCommands += one.drawCommands;
        }
      });
    }
  }
  // The renderer's parts, in a run of their own: measuring them adds to the frame.
  bench.host.Render().Run([&] {
    bench.setOverlay(true);
    bench.overlayProfile(true, nullptr);
    for (int f = 0; f < kFrames; ++f) {
      changeStatus();
      renderEvent(id);
      OrvikBenchOverlayProfile one{};
      bench.overlayProfile(true, &one);
      if (one.frames != 1) continue;
      empty.push_back(one.rendererEmptySeconds);
      state.push_back(one.rendererStateSeconds);
    }
    bench.overlayProfile(false, nullptr);
  });
  api.destroyWindow(id);
  if (sums.frames == 0 || empty.empty()) {
    bench.report.Note("overlay profile, " + label + ": no overlay frame ran");
    return;
  }

  const double frames = static_cast<double>(sums.frames);
  const auto ms = [](const std::vector<double>& v) { return Median(v) * 1000; };
  const double overlayMs = ms(with) - ms(without);
  const std::string at = "overlay at " + label + ": ";
  const std::string share = "the overlay's share of the render event (medians' difference)";
  bench.report.Add(
      {at + "render event, with overlay, median", "ms", ms(with), ms(without), "render event without overlay, median"});
  bench.report.Add({at + "UI library frame (compass, toolbar), median", "ms", ms(ui), overlayMs, share});
  bench.report.Add({at + "renderer draw, median", "ms", ms(renderer), overlayMs, share});
  bench.report.Add(
      {at + "renderer draw with nothing to draw, median", "ms", ms(empty), ms(renderer), "renderer draw, median"});
  bench.report.Add(
      {at + "renderer's state keeping alone, median", "ms", ms(state), ms(renderer), "renderer draw, median"});
  bench.report.Add({at + "vertices a frame", "count", static_cast<double>(sums.vertices) / frames, 0, ""});
  bench.report.Add({at + "vertices a frame, the compass's", "count", static_cast<double>(sums.compassVertices) / frames,
                    static_cast<double>(sums.vertices) / frames, "vertices a frame"});
  bench.report.Add({at + "draw commands a frame", "count", static_cast<double>(sums.drawCommands) / frames, 0, ""});
  std::printf("  overlay profiled at %s\n", label.c_str());
  std::fflush(stdout);
}

}  // namespace

void MeasureOverlay(Bench& bench) {
  Profile(bench, 312, 166);
  Profile(bench, 1280, 720);
  bench.report.Note("overlay profile: " + std::to_string(kTrials) + " alternating runs of " + std::to_string(kFrames) +
                    " render events with and without the overlay, the status line changed before each; every time "
                    "is a median over frames; the "
                    "renderer's parts in a run of their own (the state keeping replays the renderer's reads and "
                    "writes)");
}

}  // namespace bench
