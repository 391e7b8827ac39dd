// The remote view's cost on the game's render thread and what it delivers: composed frames one display
// interval apart in two windows of a size, one with a viewer and one without, in turn; the pictures
// the viewer's window publishes meanwhile, their rate and size, and the time from a frame composed to
// its picture published.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"

namespace bench {
namespace {

// Composes two plugin windows of one size in turn on the render thread, the second with a viewer
// attached, while a separate thread collects the pictures that window publishes. MeasureSize does
// this once for each entry of kSizes: it opens the windows, sets the viewer, runs the paced
// frames, joins the viewer thread, closes the windows and only then reports. The threads share the
// atomics `measuring` and `stop`; the samples in Received have no lock, so they may be read only
// after the join.
constexpr double kInterval = 1.0 / 60.0;  // the lab's display
constexpr int kFramesPerWindow = 300;
// At 60 rounds a second this is a third of a second; neither call times nor pictures are recorded
// during it.
constexpr int kWarmUpRounds = 20;

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}};

// Nearest rank on a sorted copy, so the caller's samples keep their order. With 300 values and
// 0.99, 299 * 0.99 + 0.5 = 296.51 gives index 296. The empty check must come first, as size() - 1
// would wrap.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// True only once the plugin reports exactly the requested client size. After a later failure `id`
// is still set, so the caller must destroy that window.
bool OpenWindow(Bench& bench, Size size, int k, const char16_t* caption, int32_t& id) {
  const orvik::host::PluginApi& api = bench.host.Api();
  RemoveSettingsFolder();
  id = api.createWindow(caption, size.width, size.height);
  if (id == 0) return false;
  api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
  HWND frame = orvik::host::FindFloatWindow(reinterpret_cast<const wchar_t*>(caption));
  // One three-second budget covers both waits below; time spent waiting for the content window is
  // lost to the size check.
  const double start = Now();
  while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  // SetWindowPos takes the outer size, so the frame's thickness is added to the wanted client
  // size: an outer width of 656 around a client of 640 adds 16.
  SetWindowPos(frame, HWND_TOP, k * (size.width / 2), k * 40, size.width + (outer.right - outer.left) - client.right,
               size.height + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
  int32_t w = 0, h = 0;
  while (Now() - start < 3 && (w != size.width || h != size.height)) {
    api.getWindowSize(id, &w, &h);
    Pump(5);
  }
  return w == size.width && h == size.height;
}

// What a viewer receives, taken on a thread of its own as the server's stream would.
struct Received {
  std::vector<double> ages;
  std::vector<double> bytes;
};

void MeasureSize(Bench& bench, Size size) {
  const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height);
  const orvik::host::PluginApi& api = bench.host.Api();
  // Zero marks a window that was never opened. The && below leaves `watched` at zero when the
  // first window fails, and `close` skips it.
  int32_t alone = 0, watched = 0;
  const bool opened = OpenWindow(bench, size, 0, u"Orvik bench no viewer", alone) &&
                      OpenWindow(bench, size, 1, u"Orvik bench one viewer", watched);
  const auto close = [&] {
    for (int32_t id : {alone, watched}) {
      if (id != 0) api.destroyWindow(id);
    }
  };
  if (!opened) {
    bench.report.Note("remote view: the windows could not be opened at " + label);
    close();
    return;
  }
  bench.setViewers(watched, 1, 30);
  Pump(200);

  std::atomic<bool> measuring{false}, stop{false};
  Received received;
  std::thread viewer([&] {
    OrvikBenchPicture picture{};
    uint64_t after = 0;
    while (!stop.load()) {
      // The 100 ms limit lets the thread get back to the `stop` test when no picture comes;
      // without it the join could hang.
      if (!bench.waitPicture(watched, after, 100, &picture)) continue;
      after = picture.sequence;
      if (!measuring.load()) continue;
      received.ages.push_back(picture.ageSeconds);
      received.bytes.push_back(static_cast<double>(picture.bytes));
    }
  });

  std::vector<double> calls[2];  // [0] no viewer, [1] one viewer
  double measuredFrom = 0, measuredTo = 0;
  bench.host.Render().Run([&] {
    double next = Now();
    for (int round = 0; round < kWarmUpRounds + kFramesPerWindow; ++round) {
      if (round == kWarmUpRounds) {
        measuring.store(true);
        measuredFrom = Now();
      }
      for (int w = 0; w < 2; ++w) {
        // The deadline advances by a fixed 8.33 ms rather than from the current time, so one late
        // frame does not shift all later ones.
        next += kInterval / 2;  // each window at the display's rate, the two in turn
        while (Now() < next) {
          // Sleeps while more than 2 ms remain and spins for the rest, since Sleep(1) may wake
          // late.
          if (next - Now() > 0.002) Sleep(1);
        }
        const double start = Now();
        bench.composeEveryEvent(w == 0 ? alone : watched);
        if (round >= kWarmUpRounds) calls[w].push_back(Now() - start);
      }
    }
    measuredTo = Now();
  });
  // Cleared before `stop`, so that pictures arriving while the thread winds down do not raise the
  // count divided by `seconds`.
  measuring.store(false);
  stop.store(true);
  viewer.join();
  bench.setViewers(watched, 0, 30);
  close();

  const std::string none = "the same frames of a window without a viewer, in turn with it";
  bench.report.Add(
      {"render event with one viewer, median, " + label, "ms", Median(calls[1]) * 1000, Median(calls[0]) * 1000, none});
  bench.report.Add({"render event with one viewer, p99, " + label, "ms", Percentile(calls[1], 0.99) * 1000,
                    Percentile(calls[0], 0.99) * 1000, none});
  const double seconds = measuredTo - measuredFrom;
  bench.report.Add({"pictures published a second (viewer asks 30), " + label, "1/s",
                    seconds > 0 ? static_cast<double>(received.ages.size()) / seconds : 0.0, 60.0,
                    "frames the window composed a second"});
  // For 640x480 the baseline is 640 * 480 * 4 / 1024 = 1200 KiB.
  bench.report.Add({"picture size, median, " + label, "KiB", Median(received.bytes) / 1024.0,
                    static_cast<double>(size.width) * size.height * 4 / 1024.0, "the frame's RGBA texels"});
  bench.report.Add({"frame composed to picture published, median, " + label, "ms", Median(received.ages) * 1000,
                    1000.0 / 30.0, "one interval of the viewer's rate"});
  bench.report.Add({"frame composed to picture published, p99, " + label, "ms", Percentile(received.ages, 0.99) * 1000,
                    1000.0 / 30.0, "one interval of the viewer's rate"});
  std::printf("  remote view at %s measured\n", label.c_str());
  std::fflush(stdout);
}

}  // namespace

// A size whose windows fail to open leaves a note of its own and the next size still runs.
void MeasureRemoteView(Bench& bench) {
  for (const Size& size : kSizes) MeasureSize(bench, size);
  bench.report.Note(
      "remote view: two windows of a size composed in turn on the render thread, each once every 1/60 s, "
      "one with a viewer asking 30 pictures a second (set in-process) and one without, " +
      std::to_string(kFramesPerWindow) +
      " frames each; the render event's figures are the call's time there (the copy into the staging "
      "ring, the map a frame later and the unmap), the pictures' are what a viewer thread received "
      "meanwhile (the JPEG encoding runs on the window's encoder thread)");
}

}  // namespace bench
