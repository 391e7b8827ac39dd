// Composed frames one display interval apart, as a paced game sees them: the plugin's frame with its
// overlay at rest and with its overlay redrawn every frame, beside the host's own blit and Present of
// the same size, bare and as a guest. The variants take turns frame by frame, so that the load of the
// moment weighs on all of them alike.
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
constexpr int kFramesPerVariant = 150;
constexpr int kWarmUpRounds = 10;

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{312, 166}, {1280, 720}, {1920, 1080}};

enum Variant { kBare, kGuest, kStill, kRedrawn, kVariants };
constexpr const char* kVariantNames[kVariants] = {
    "host's blit + Present",
    "host's blit + Present + view + state capture/restore",
    "plugin's frame, overlay at rest",
    "plugin's frame, overlay redrawn every frame (status line changing)",
};

void SetClientSize(HWND frame, int x, int y, int w, int h) {
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  SetWindowPos(frame, HWND_TOP, x, y, w + (outer.right - outer.left) - client.right,
               h + (outer.bottom - outer.top) - client.bottom, SWP_NOACTIVATE);
}

// Window k's place: two across, then below, with room for the frames; the screen holds three of the
// largest size, so that no window covers another and every Present shows all its pixels.
POINT Place(Size size, int k) { return POINT{(k % 2) * (size.width + 40), (k / 2) * (size.height + 60)}; }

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

bool OpenBareWindow(Bench& bench, const BareBlit& blit, Size size, int k, BareWindow& window, BareTarget& target) {
  if (!window.Open(L"Bare bench paced", size.width, size.height)) return false;
  const double start = Now();
  while (window.Content() == nullptr && Now() - start < 3) Pump(5);
  const POINT at = Place(size, k);
  SetClientSize(window.Frame(), at.x, at.y, size.width, size.height);
  Pump(50);
  bool made = false;
  bench.host.Render().Run([&] { made = blit.MakeTarget(window.Content(), target); });
  return made && target.width == size.width && target.height == size.height;
}

struct Times {
  std::vector<double> calls;   // from the call to its return, on the render thread
  std::vector<double> frames;  // from the call to the end of its GPU work
};

// On the render thread: one frame every interval, the variants in turn; the query that waits for the
// GPU is made before the clock starts.
void PacedRounds(Bench& bench, const std::function<void()> (&frames)[kVariants], Times (&times)[kVariants]) {
  bench.host.Render().Run([&] {
    ID3D11DeviceContext* context = bench.host.Context();
    D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    ComPtr<ID3D11Query> query;
    if (FAILED(bench.host.Device()->CreateQuery(&desc, query.ReleaseAndGetAddressOf()))) return;
    double next = Now();
    for (int round = 0; round < kWarmUpRounds + kFramesPerVariant; ++round) {
      for (int v = 0; v < kVariants; ++v) {
        next += kInterval;
        while (Now() < next) {
          if (next - Now() > 0.002) Sleep(1);
        }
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

void MeasureSize(Bench& bench, const BareBlit& blit, Size size) {
  const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height);
  const orvik::host::PluginApi& api = bench.host.Api();
  // Every call composes, so that each variant's figure is a composed frame's, whatever the pacing
  // would have decided at that moment.
  const OrvikRenderEventFunc renderEvent = bench.composeEveryEvent;
  int32_t still = 0, redrawn = 0;
  // The host's bare and guest frames take turns in one window of their own.
  BareWindow bareWindow;
  BareTarget target;
  const bool opened = OpenBareWindow(bench, blit, size, 0, bareWindow, target) &&
                      OpenPluginWindow(bench, size, 1, u"Orvik bench at rest", still) &&
                      OpenPluginWindow(bench, size, 2, u"Orvik bench redrawn", redrawn);
  const auto close = [&] {
    for (int32_t id : {still, redrawn}) {
      if (id != 0) api.destroyWindow(id);
    }
    bench.host.Render().Run([&] { target = BareTarget{}; });
  };
  if (!opened) {
    bench.report.Note("paced frames: the windows could not be opened at " + label);
    close();
    return;
  }
  Pump(200);
  ID3D11DeviceContext* context = bench.host.Context();
  int toggle = 0;
  const std::function<void()> frames[kVariants] = {
      [&] { blit.Frame(context, target); },
      [&] { blit.GuestFrame(context, target, bench.texture.Get()); },
      [&] { renderEvent(still); },
      [&] {
        api.setStatusText(redrawn, (++toggle & 1) != 0 ? u"12:04  zoom 501" : u"12:04  zoom 500");
        renderEvent(redrawn);
      },
  };
  Times times[kVariants];
  PacedRounds(bench, frames, times);
  close();

  const std::string bare = std::string(kVariantNames[kBare]) + ", in turn with it";
  for (int v = kGuest; v < kVariants; ++v) {
    bench.report.Add({"paced frame to GPU idle, " + label + ", " + kVariantNames[v], "ms",
                      Median(times[v].frames) * 1000, Median(times[kBare].frames) * 1000, bare});
  }
  for (int v = kGuest; v < kVariants; ++v) {
    bench.report.Add({"paced render-thread call, " + label + ", " + kVariantNames[v], "ms",
                      Median(times[v].calls) * 1000, Median(times[kBare].calls) * 1000, bare});
  }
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
      "paced frames: one frame every 1/60 s on the render thread, the four variants in turn (three "
      "windows of the size side by side: the host's, the plugin's at rest, the plugin's redrawn), " +
      std::to_string(kFramesPerVariant) +
      " frames each; a figure is the median over them, of the call's time or of the time from the "
      "call to the end of its GPU work");
}

}  // namespace bench
