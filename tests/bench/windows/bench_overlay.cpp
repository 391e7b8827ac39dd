// Where the overlay's time goes in one render event: the UI library's frame (compass and toolbar)
// and its renderer's draw, that draw's fixed part and its state keeping, and what is drawn; and what a
// status line that changes every second costs, with characters no font has and with new ones a font has.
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
  // Every call composes: what is measured is a composed frame, whatever the pacing would let through.
  const OrvikRenderEventFunc renderEvent = bench.composeEveryEvent;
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

// A status line as a game sets it once a second: a name, then the clock. Characters no font has are
// ideographs (the lab's fonts, like a European system's, have none), new ones in every line; those
// the atlas holds from the start are Latin.
std::u16string StatusLine(bool ideographs, int second) {
  std::u16string line;
  if (ideographs) {
    line += static_cast<char16_t>(0x4E00 + 2 * second);
    line += static_cast<char16_t>(0x4E01 + 2 * second);
  } else {
    line += u"Ostvale";
  }
  char clock[16];
  std::snprintf(clock, sizeof clock, " 12:%02d:%02d", (second / 60) % 60, second % 60);
  for (const char* c = clock; *c != '\0'; ++c) line += static_cast<char16_t>(*c);
  return line;
}

// What a new status line costs in the render event that first shows it: characters no font has, after
// their first appearance, beside characters the atlas holds; and, for scale, the first appearance and
// a line that brings a character a font has (a new atlas and its texture).
void StatusLines(Bench& bench) {
  const orvik::host::PluginApi& api = bench.host.Api();
  const OrvikRenderEventFunc renderEvent = api.getRenderEventFunc();
  RemoveSettingsFolder();
  const int32_t id = api.createWindow(u"Orvik bench status", 480, 270);
  if (id == 0) return;
  api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
  HWND frame = orvik::host::FindFloatWindow(L"Orvik bench status");
  const double start = Now();
  while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);

  std::vector<double> known, unknown, drawable;
  double firstUnknown = 0;
  // Georgian and Armenian letters, which the UI font has and the atlas lacks until a text brings them.
  std::vector<char16_t> newLetters;
  for (char16_t c = 0x10D0; c <= 0x10F0; ++c) newLetters.push_back(c);
  for (char16_t c = 0x0531; c <= 0x0556; ++c) newLetters.push_back(c);
  int second = 0;
  bench.host.Render().Run([&] {
    bench.setOverlay(true);
    const auto timed = [&](const std::u16string& line) {
      api.setStatusText(id, line.c_str());
      const double callStart = Now();
      renderEvent(id);
      FinishGpuWork(bench.host.Device(), bench.host.Context());
      return Now() - callStart;
    };
    for (int f = 0; f < kWarmUpFrames; ++f) timed(StatusLine(false, second++));
    firstUnknown = timed(StatusLine(true, second++));
    for (int trial = 0; trial < kTrials; ++trial) {
      for (int f = 0; f < kFrames / 4; ++f) {
        known.push_back(timed(StatusLine(false, second++)));
        unknown.push_back(timed(StatusLine(true, second++)));
      }
    }
    for (const char16_t letter : newLetters) {
      known.push_back(timed(StatusLine(false, second++)));
      drawable.push_back(timed(std::u16string(1, letter) + StatusLine(false, second++)));
    }
  });
  api.destroyWindow(id);
  const auto ms = [](const std::vector<double>& v) { return Median(v) * 1000; };
  const std::string baseline = "a new line of characters the atlas holds, median";
  const std::string at = "status line at 480x270: ";
  bench.report.Add({at + "a new line of characters no font has, median", "ms", ms(unknown), ms(known), baseline});
  bench.report.Add({at + "the first line of characters no font has (reads the fonts' maps)", "ms", firstUnknown * 1000,
                    ms(known), baseline});
  bench.report.Add({at + "a new line bringing a letter a font has (atlas and texture anew), median", "ms", ms(drawable),
                    ms(known), baseline});
  bench.report.Note(
      "status lines: each render event follows a new status line, timed with its GPU work; lines of "
      "characters no font has alternate with lines the atlas holds, " +
      std::to_string(unknown.size()) + " of each; each of " + std::to_string(drawable.size()) +
      " Georgian and Armenian letters once, after a line the atlas holds");
  std::printf("  status lines measured\n");
  std::fflush(stdout);
}

}  // namespace

void MeasureOverlay(Bench& bench) {
  Profile(bench, 312, 166);
  Profile(bench, 1280, 720);
  StatusLines(bench);
  bench.report.Note("overlay profile: " + std::to_string(kTrials) + " alternating runs of " + std::to_string(kFrames) +
                    " render events with and without the overlay, the status line changed before each; every time "
                    "is a median over frames; the "
                    "renderer's parts in a run of their own (the state keeping replays the renderer's reads and "
                    "writes)");
}

}  // namespace bench
