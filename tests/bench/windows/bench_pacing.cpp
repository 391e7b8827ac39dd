// The game's view of the map: a game loop whose own frame takes about 1 ms or 4 ms on the render thread
// and issues one render event per window each frame, for 1, 2 and 4 windows at 640 x 480 and one at
// 1920 x 1080; per map frame rate, beside composing every event as the baseline. Then games timed to
// the microsecond at the display's rate (jitter, a hitch) and a faster one that asks before each frame.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"

namespace bench {
namespace {

constexpr double kTrialSeconds = 1.5;

struct Layout {
  int windows;
  int clientWidth;
  int clientHeight;
};
constexpr Layout kLayouts[] = {{1, 640, 480}, {2, 640, 480}, {4, 640, 480}, {1, 1920, 1080}};
constexpr double kGameFrameSeconds[] = {0.001, 0.004};

// The settings measured; the first is the baseline of the others.
struct Rate {
  const char* name;
  int32_t mapFrameRate;
  bool everyEvent;
};
constexpr Rate kRates[] = {{"every event", 0, true}, {"Display", 0, false}, {"30", 30, false}, {"15", 15, false}};

void Spin(double seconds) {
  const double end = Now() + seconds;
  while (Now() < end) {
  }
}

void SetClientSize(HWND frame, int x, int y, int w, int h) {
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  const int frameW = (outer.right - outer.left) - client.right;
  const int frameH = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(frame, HWND_TOP, x, y, w + frameW, h + frameH, SWP_NOACTIVATE);
}

bool Open(Bench& bench, const Layout& layout, std::vector<int32_t>& ids) {
  const orvik::host::PluginApi& api = bench.host.Api();
  for (int k = 0; k < layout.windows; ++k) {
    RemoveSettingsFolder();
    const std::wstring caption = L"Orvik pacing " + std::to_wstring(k);
    const int32_t id =
        api.createWindow(reinterpret_cast<const char16_t*>(caption.c_str()), layout.clientWidth, layout.clientHeight);
    if (id == 0) return false;
    ids.push_back(id);
    api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
    HWND frame = orvik::host::FindFloatWindow(caption);
    const double start = Now();
    while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
    SetClientSize(frame, (k % 2) * (layout.clientWidth + 20), (k / 2) * (layout.clientHeight + 40), layout.clientWidth,
                  layout.clientHeight);
    int32_t w = 0, h = 0;
    while (Now() - start < 3) {
      api.getWindowSize(id, &w, &h);
      if (w == layout.clientWidth && h == layout.clientHeight) break;
      Pump(5);
    }
    if (w != layout.clientWidth || h != layout.clientHeight) return false;
  }
  Pump(100);
  return true;
}

struct Trial {
  double eventsPerSecondPerWindow = 0;
  double composedPerSecondPerWindow = 0;
  double mapShare = 0;              // of the render thread's time
  std::vector<double> notDueCalls;  // seconds each
  std::vector<double> composedCalls;
};

// The game's loop on the render thread for kTrialSeconds: its own frame, then one event per window.
// An event composed a frame when the window's present count moved.
Trial Run(Bench& bench, const std::vector<int32_t>& ids, double gameFrame, const Rate& rate) {
  for (int32_t id : ids) bench.setFrameRate(id, rate.mapFrameRate);
  const OrvikRenderEventFunc event = rate.everyEvent ? bench.composeEveryEvent : bench.host.Api().getRenderEventFunc();
  Trial trial;
  trial.notDueCalls.reserve(1 << 16);
  trial.composedCalls.reserve(1 << 16);
  bench.host.Render().Run([&] {
    for (int warm = 0; warm < 20; ++warm) {
      for (int32_t id : ids) event(id);
    }
    FinishGpuWork(bench.host.Device(), bench.host.Context());
    double inEvents = 0;
    int composed = 0;
    const double start = Now();
    while (Now() - start < kTrialSeconds) {
      Spin(gameFrame);
      for (int32_t id : ids) {
        const uint32_t before = bench.presentCount(id);
        const double callStart = Now();
        event(id);
        const double call = Now() - callStart;
        inEvents += call;
        if (bench.presentCount(id) != before) {
          ++composed;
          trial.composedCalls.push_back(call);
        } else {
          trial.notDueCalls.push_back(call);
        }
      }
    }
    FinishGpuWork(bench.host.Device(), bench.host.Context());
    const double elapsed = Now() - start;
    const double events = static_cast<double>(trial.notDueCalls.size() + trial.composedCalls.size());
    trial.eventsPerSecondPerWindow = events / elapsed / static_cast<double>(ids.size());
    trial.composedPerSecondPerWindow = composed / elapsed / static_cast<double>(ids.size());
    trial.mapShare = inEvents / elapsed;
  });
  return trial;
}

void MeasureLayout(Bench& bench, const Layout& layout) {
  std::vector<int32_t> ids;
  const std::string label = std::to_string(layout.windows) + (layout.windows == 1 ? " window " : " windows ") +
                            std::to_string(layout.clientWidth) + "x" + std::to_string(layout.clientHeight);
  if (!Open(bench, layout, ids)) {
    bench.report.Note("pacing: " + label + " could not be opened at the size asked for");
  } else {
    for (double gameFrame : kGameFrameSeconds) {
      char game[48];
      std::snprintf(game, sizeof game, "game frame %.0f ms", gameFrame * 1000);
      const std::string prefix = label + ", " + game + ", ";
      const Trial baseline = Run(bench, ids, gameFrame, kRates[0]);
      const std::string baseName = "every event composed";
      for (const Rate& rate : kRates) {
        const Trial trial = rate.everyEvent ? baseline : Run(bench, ids, gameFrame, rate);
        const std::string name = prefix + rate.name;
        bench.report.Add({name + ": render events a second a window", "1/s", trial.eventsPerSecondPerWindow,
                          rate.everyEvent ? 0.0 : baseline.eventsPerSecondPerWindow, rate.everyEvent ? "" : baseName});
        bench.report.Add({name + ": composed frames a second a window", "1/s", trial.composedPerSecondPerWindow,
                          rate.everyEvent ? 0.0 : baseline.composedPerSecondPerWindow,
                          rate.everyEvent ? "" : baseName});
        bench.report.Add({name + ": the map's share of the render thread", "%", trial.mapShare * 100,
                          rate.everyEvent ? 0.0 : baseline.mapShare * 100, rate.everyEvent ? "" : baseName});
        if (rate.everyEvent) continue;
        if (trial.notDueCalls.empty()) {
          bench.report.Note("pacing: " + name + ": no event was not due (each frame took longer than the interval)");
          continue;
        }
        bench.report.Add({name + ": event not due, median", "us", Percentile(trial.notDueCalls, 0.5) * 1e6,
                          Percentile(baseline.composedCalls, 0.5) * 1e6, "a composed event, median"});
        bench.report.Add({name + ": event not due, p99", "us", Percentile(trial.notDueCalls, 0.99) * 1e6,
                          Percentile(baseline.composedCalls, 0.99) * 1e6, "a composed event, p99"});
      }
    }
  }
  for (int32_t id : ids) bench.host.Api().destroyWindow(id);
  std::printf("  pacing at %s measured\n", label.c_str());
  std::fflush(stdout);
}

// A game timed to the microsecond: event k at start + k periods + offset(k), on the render thread,
// after a second of steady events (a window's first frames build its chain and overlay, which makes
// the events after them late). Counts the events that composed a frame, and those that came more than
// a quarter period late (no longer a game at the rate with that jitter).
struct Timed {
  int composed = 0;
  int late = 0;
};
template <typename Offset>
Timed TimedEvents(Bench& bench, int32_t id, int count, double period, Offset offset) {
  const OrvikRenderEventFunc event = bench.host.Api().getRenderEventFunc();
  constexpr int kWarmUp = 60;
  Timed timed;
  bench.host.Render().Run([&] {
    const double start = Now() + 0.05;
    for (int k = -kWarmUp; k < count; ++k) {
      const double at = start + (k + kWarmUp) * period + (k < 0 ? 0.0 : offset(k));
      while (Now() < at) {
      }
      if (k >= 0 && Now() - at > period / 4) ++timed.late;
      const uint32_t before = bench.presentCount(id);
      event(id);
      if (k >= 0 && bench.presentCount(id) != before) ++timed.composed;
    }
  });
  return timed;
}

void AddTimed(Bench& bench, const std::string& name, const Timed& timed, int events) {
  bench.report.Add(
      {name + ": frames composed", "", static_cast<double>(timed.composed), static_cast<double>(events), "events"});
  bench.report.Add({name + ": events late by over a quarter period", "", static_cast<double>(timed.late), 0, ""});
}

// At 60 frames a second (the lab's display): seeded jitter of each event, and one hitch; beside it,
// every event (what a game at the rate should see composed).
void MeasureGameTiming(Bench& bench, int32_t id) {
  constexpr int kEvents = 240;
  constexpr double kPeriod = 1.0 / 60;
  std::mt19937 random(25);
  const struct {
    const char* name;
    double jitter;  // each way, seconds
  } jitters[] = {{"60 a second, 0.25 ms of jitter each way", 0.00025},
                 {"60 a second, 2 ms of jitter each way", 0.002},
                 {"60 a second, a quarter interval of jitter each way", kPeriod / 4}};
  for (const auto& j : jitters) {
    std::uniform_real_distribution<double> jitter(-j.jitter, j.jitter);
    const Timed timed = TimedEvents(bench, id, kEvents, kPeriod, [&](int) { return jitter(random); });
    AddTimed(bench, std::string("timed game, ") + j.name, timed, kEvents);
  }
  const Timed timed = TimedEvents(bench, id, kEvents, kPeriod, [](int k) { return k >= kEvents / 10 ? 0.020 : 0.0; });
  AddTimed(bench, "timed game, 60 a second in lockstep, one 20 ms hitch", timed, kEvents);

  // 144 a second, asking through the export at the start of each frame; the render thread issues the
  // frame before's event then, whatever the answer was (as an engine does).
  const OrvikRenderEventFunc event = bench.host.Api().getRenderEventFunc();
  constexpr int kFrames = 288;
  int trueAnswers = 0;
  int composedAfterAnswers = 0;
  double elapsed = 0;
  bench.host.Render().Run([&] {
    const double start = Now() + 0.05;
    for (int k = 0; k <= kFrames; ++k) {
      while (Now() < start + k / 144.0) {
      }
      if (k < kFrames && bench.host.Api().isFrameDue(id)) ++trueAnswers;
      if (k == 0) continue;
      const uint32_t before = bench.presentCount(id);
      event(id);
      if (bench.presentCount(id) != before) ++composedAfterAnswers;
    }
    elapsed = Now() - start;
  });
  bench.report.Add({"game at 144 a second asking each frame, events a frame late: true answers a second", "1/s",
                    trueAnswers / elapsed, 60, "the display's rate"});
  bench.report.Add({"game at 144 a second asking each frame, events a frame late: composed a second", "1/s",
                    composedAfterAnswers / elapsed, trueAnswers / elapsed, "true answers a second"});
}

}  // namespace

void MeasurePacing(Bench& bench) {
  for (const Layout& layout : kLayouts) MeasureLayout(bench, layout);
  std::vector<int32_t> ids;
  if (Open(bench, kLayouts[0], ids)) {
    bench.setFrameRate(ids[0], 0);
    MeasureGameTiming(bench, ids[0]);
  } else {
    bench.report.Note("pacing: the timed games' window could not be opened at the size asked for");
  }
  for (int32_t id : ids) bench.host.Api().destroyWindow(id);
  char note[200];
  std::snprintf(note, sizeof note,
                "pacing: trials of %.1f s on the render thread; the game's own frame is a busy wait; an event "
                "composed when its window's present count moved",
                kTrialSeconds);
  bench.report.Note(note);
}

}  // namespace bench
