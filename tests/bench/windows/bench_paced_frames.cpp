// Composed frames one display interval apart, as a paced game sees them: the plugin's frame with its
// overlay at rest, redrawn every frame and switched off, beside the host's own blit and Present of the
// same size on a flip chain (the plugin's model) and on a blt chain, bare and as a guest. The variants
// take turns frame by frame, in an order shuffled every round, so that the load of the moment and the
// frame before weigh on all of them alike, and each presents into a window of its own, so that every
// window presents once a round: under Wine a present into a window that presented a moment ago costs
// less than one into a window that waited (a window that presents three times a round measured 0.1 to
// 0.3 ms a frame cheaper), which would flatter whichever variants shared a window.
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bare_window.h"
#include "bench_common.h"
#include "engine_state.h"
#include "layer_trial.h"

namespace bench {
namespace {

constexpr double kInterval = 1.0 / 60.0;  // the lab's display
constexpr int kFramesPerVariant = 150;
constexpr int kWarmUpRounds = 10;

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{312, 166}, {1280, 720}, {1920, 1080}};

enum Variant { kBareFlip, kBareBlt, kGuest, kTwoPass, kOnePass, kStill, kRedrawn, kVariants };
constexpr const char* kVariantNames[kVariants] = {
    "host's blit + Present, flip chain",
    "host's blit + Present, blt chain",
    "host's blit + Present, flip chain, + state capture/restore",
    "host's blit + layer quads blended, flip chain",
    "host's map and layer in one draw, flip chain",
    "plugin's frame, overlay at rest",
    "plugin's frame, overlay redrawn every frame (status line changing)",
};
// With the overlay switched off, in rounds of their own: the bare flip chain and the plugin's frame.
enum OffVariant { kOffBare, kOffPlugin, kOffVariants };
// In rounds of their own, each right after the engine's own frame on the render thread (not timed), as
// a game issues the event after drawing its frame: the bare flip chain, the guest and the plugin at rest.
enum AfterVariant { kAfterBare, kAfterGuest, kAfterStill, kAfterVariants };

void SetClientSize(HWND frame, int x, int y, int w, int h) {
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  SetWindowPos(frame, HWND_TOP, x, y, w + (outer.right - outer.left) - client.right,
               h + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
}

// Window k's place: three across, then below, with room for the frames; the screen holds nine of the
// largest size, so that no window covers another and every Present shows all its pixels.
POINT Place(Size size, int k) { return POINT{(k % 3) * (size.width + 40), (k / 3) * (size.height + 60)}; }

bool OpenPluginWindow(Bench& bench, Size size, int k, const char16_t* caption, int32_t& id) {
  const orvik::host::PluginApi& api = bench.host.Api();
  RemoveSettingsFolder();
  id = api.createWindow(caption, size.width, size.height);
  if (id == 0) return false;
  api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
  api.setStatusText(id, u"12:04  zoom 500");
  HWND frame = orvik::host::FindFloatWindow(reinterpret_cast<const wchar_t*>(caption));
  const double start = Now();
  while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
  const POINT at = Place(size, k);
  SetClientSize(frame, at.x, at.y, size.width, size.height);
  int32_t w = 0, h = 0;
  while (Now() - start < 3 && (w != size.width || h != size.height)) {
    api.getWindowSize(id, &w, &h);
    Pump(5);
  }
  return w == size.width && h == size.height;
}

bool OpenBareWindow(Bench& bench, const BareBlit& blit, Size size, int k, BareModel model, BareWindow& window,
                    BareTarget& target) {
  if (!window.Open(L"Bare bench paced", size.width, size.height)) return false;
  const double start = Now();
  while (window.Content() == nullptr && Now() - start < 3) Pump(5);
  const POINT at = Place(size, k);
  SetClientSize(window.Frame(), at.x, at.y, size.width, size.height);
  Pump(50);
  bool made = false;
  bench.host.Render().Run([&] { made = blit.MakeTarget(window.Content(), model, target); });
  return made && target.width == size.width && target.height == size.height;
}

struct Times {
  std::vector<double> calls;   // from the call to its return, on the render thread
  std::vector<double> frames;  // from the call to the end of its GPU work
};

// On the render thread: one frame every interval, every variant once a round in an order shuffled
// each round (the same sequence every run), so that no variant always follows the same other one,
// whose leftovers on the device would weigh on it alone; the query that waits for the GPU is made
// before the clock starts.
// `before`, when given, runs untimed on the render thread right before each frame.
template <size_t kCount>
void PacedRounds(Bench& bench, const std::function<void()> (&frames)[kCount], Times (&times)[kCount],
                 const std::function<void()>& before = {}) {
  std::array<size_t, kCount> order{};
  std::iota(order.begin(), order.end(), size_t{0});
  std::mt19937 shuffle(27);
  bench.host.Render().Run([&] {
    ID3D11DeviceContext* context = bench.host.Context();
    D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    ComPtr<ID3D11Query> query;
    if (FAILED(bench.host.Device()->CreateQuery(&desc, query.ReleaseAndGetAddressOf()))) return;
    double next = Now();
    for (int round = 0; round < kWarmUpRounds + kFramesPerVariant; ++round) {
      std::shuffle(order.begin(), order.end(), shuffle);
      for (const size_t v : order) {
        next += kInterval;
        while (Now() < next) {
          if (next - Now() > 0.002) Sleep(1);
        }
        if (before) before();
        const double start = Now();
        frames[v]();
        const double returned = Now();
        context->End(query.Get());
        BOOL done = FALSE;
        while (context->GetData(query.Get(), &done, sizeof done, 0) == S_FALSE) {
        }
        if (round < kWarmUpRounds) continue;
        times[v].calls.push_back(returned - start);
        times[v].frames.push_back(Now() - start);
      }
    }
  });
}

void AddPair(Bench& bench, const std::string& label, const std::string& name, const Times& value, const Times& baseline,
             const std::string& baselineName) {
  bench.report.Add({"paced frame to GPU idle, " + label + ", " + name, "ms", Median(value.frames) * 1000,
                    Median(baseline.frames) * 1000, baselineName});
  bench.report.Add({"paced render-thread call, " + label + ", " + name, "ms", Median(value.calls) * 1000,
                    Median(baseline.calls) * 1000, baselineName});
}

void MeasureSize(Bench& bench, const BareBlit& blit, Size size) {
  const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height);
  const orvik::host::PluginApi& api = bench.host.Api();
  // Every call composes, so that each variant's figure is a composed frame's, whatever the pacing
  // would have decided at that moment.
  const OrvikRenderEventFunc renderEvent = bench.composeEveryEvent;
  int32_t still = 0, redrawn = 0;
  // The host's frames in windows of their own: the bare frame on each chain model, the guest, and
  // the two layer trials on the flip model.
  enum HostWindow { kFlip, kBlt, kGuestWindow, kTwoPassWindow, kOnePassWindow, kHostWindows };
  BareWindow hostWindows[kHostWindows];
  BareTarget targets[kHostWindows];
  bool opened = true;
  for (int k = 0; k < kHostWindows && opened; ++k) {
    opened =
        OpenBareWindow(bench, blit, size, k, k == kBlt ? BareModel::Blt : BareModel::Flip, hostWindows[k], targets[k]);
  }
  opened = opened && OpenPluginWindow(bench, size, kHostWindows, u"Orvik bench at rest", still) &&
           OpenPluginWindow(bench, size, kHostWindows + 1, u"Orvik bench redrawn", redrawn);
  BareTarget& flip = targets[kFlip];
  const auto close = [&] {
    for (int32_t id : {still, redrawn}) {
      if (id != 0) api.destroyWindow(id);
    }
    bench.host.Render().Run([&] {
      for (BareTarget& target : targets) target = BareTarget{};
    });
  };
  if (!opened) {
    bench.report.Note("paced frames: the windows could not be opened at " + label);
    close();
    return;
  }
  LayerTrial layer;
  EngineState engine;
  if (!layer.Init(bench.host.Device(), blit, size.width, size.height) ||
      !engine.Build(bench.host.Device(), static_cast<UINT>(size.width), static_cast<UINT>(size.height))) {
    bench.report.Note("paced frames: the layer trial or the engine's state could not be built at " + label);
    close();
    return;
  }
  Pump(200);
  ID3D11DeviceContext* context = bench.host.Context();
  int toggle = 0;
  const std::function<void()> frames[kVariants] = {
      [&] { blit.Frame(context, flip); },
      [&] { blit.Frame(context, targets[kBlt]); },
      [&] { blit.GuestFrame(context, targets[kGuestWindow]); },
      [&] { layer.TwoPassFrame(context, targets[kTwoPassWindow]); },
      [&] { layer.OnePassFrame(context, targets[kOnePassWindow]); },
      [&] { renderEvent(still); },
      [&] {
        api.setStatusText(redrawn, (++toggle & 1) != 0 ? u"12:04  zoom 501" : u"12:04  zoom 500");
        renderEvent(redrawn);
      },
  };
  Times times[kVariants];
  PacedRounds(bench, frames, times);

  const std::function<void()> afterFrames[kAfterVariants] = {frames[kBareFlip], frames[kGuest], frames[kStill]};
  Times afterTimes[kAfterVariants];
  PacedRounds(bench, afterFrames, afterTimes, [&] { engine.DrawFrame(context); });

  // The overlay off for every window: the frame is the blit and the present alone.
  bench.host.Render().Run([&] { bench.setOverlay(false); });
  const std::function<void()> bareFrames[kOffVariants] = {
      [&] { blit.Frame(context, flip); },
      [&] { renderEvent(still); },
  };
  Times bareTimes[kOffVariants];
  PacedRounds(bench, bareFrames, bareTimes);
  bench.host.Render().Run([&] { bench.setOverlay(true); });
  close();

  const std::string flipName = std::string(kVariantNames[kBareFlip]) + ", in turn with it";
  AddPair(bench, label, kVariantNames[kBareFlip], times[kBareFlip], times[kBareBlt],
          std::string(kVariantNames[kBareBlt]) + ", in turn with it");
  for (int v = kGuest; v < kVariants; ++v)
    AddPair(bench, label, kVariantNames[v], times[v], times[kBareFlip], flipName);
  AddPair(bench, label, kVariantNames[kOnePass], times[kOnePass], times[kTwoPass],
          std::string(kVariantNames[kTwoPass]) + ", in turn with it");
  AddPair(bench, label, "plugin's frame, overlay off", bareTimes[kOffPlugin], bareTimes[kOffBare], flipName);
  const std::string afterBareName =
      std::string(kVariantNames[kBareFlip]) + ", after the engine's frame, in turn with it";
  AddPair(bench, label, std::string(kVariantNames[kGuest]) + ", after the engine's frame", afterTimes[kAfterGuest],
          afterTimes[kAfterBare], afterBareName);
  AddPair(bench, label, std::string(kVariantNames[kStill]) + ", after the engine's frame", afterTimes[kAfterStill],
          afterTimes[kAfterBare], afterBareName);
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
  bench.report.Note(
      "paced frames: one frame every 1/60 s on the render thread, the seven variants once a round in an order "
      "shuffled every round, each presenting into a window of its own of the size (the host's flip and blt "
      "chains, its guest and its two layer trials, which blend the toolbar's and the compass's patches at 96 DPI, "
      "on flip chains; the plugin's at rest and redrawn), then with the overlay off the host's flip chain and the "
      "plugin's frame in turn, then the bare flip chain, the guest and the plugin at rest in turn, each right "
      "after the engine's own frame (its full binding and one draw, not timed), " +
      std::to_string(kFramesPerVariant) +
      " frames each; a figure is the median over them, of the call's time or of the time from the "
      "call to the end of its GPU work");
}

}  // namespace bench
