// Heap allocations of the plugin per steady-state frame, counted by Orvik_bench.dll on the render
// thread, with the overlay and without it, and the call stacks of any that remain.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bench_common.h"

namespace bench {
namespace {

constexpr int kWarmUpFrames = 300;
constexpr int kCountedRounds = 1000;

// "Orvik_bench.dll+0x1a2b" for an address inside a module, the bare address otherwise.
std::string Where(void* address) {
  HMODULE module = nullptr;
  char text[MAX_PATH + 32];
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module)) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string name(path);
    name = name.substr(name.find_last_of('\\') + 1);
    std::snprintf(text, sizeof text, "%s+0x%llx", name.c_str(),
                  static_cast<unsigned long long>(static_cast<char*>(address) - reinterpret_cast<char*>(module)));
  } else {
    std::snprintf(text, sizeof text, "%p", address);
  }
  return text;
}

void NoteSites(Bench& bench, const std::string& label, const OrvikBenchAllocations& counts) {
  std::set<std::string> seen;
  for (uint32_t s = 0; s < counts.sites; ++s) {
    std::string stack;
    for (int f = 0; f < OrvikBenchAllocations::kFrames && counts.stacks[s][f] != nullptr; ++f) {
      stack += (f ? " <- " : "") + Where(counts.stacks[s][f]);
    }
    if (seen.insert(stack).second) bench.report.Note("allocation site (" + label + "): " + stack);
  }
}

}  // namespace

void MeasureAllocations(Bench& bench) {
  const orvik::host::PluginApi& api = bench.host.Api();
  // Every call composes: what is measured is a composed frame, whatever the pacing would let through.
  const OrvikRenderEventFunc renderEvent = bench.composeEveryEvent;
  for (int n : {1, 4}) {
    std::vector<int32_t> ids;
    for (int k = 0; k < n; ++k) {
      RemoveSettingsFolder();
      const std::wstring caption = L"Orvik bench allocations " + std::to_wstring(k);
      const int32_t id = api.createWindow(reinterpret_cast<const char16_t*>(caption.c_str()), kCellWidth, kCellHeight);
      if (id == 0) continue;
      ids.push_back(id);
      api.setFrameTexture(id, bench.texture.Get(), 0, 0, 1, 1);
      api.setStatusText(id, u"12:04  zoom 500");
      api.setLocationList(id, u"Ostvale\nTenby\nCarrow");
      HWND frame = orvik::host::FindFloatWindow(caption);
      const double start = Now();
      while (orvik::host::ContentWindowOf(frame) == nullptr && Now() - start < 3) Pump(5);
      const POINT cell = Cell(k);
      SetWindowPos(frame, HWND_TOP, cell.x, cell.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Pump(100);
    const std::string windows = std::to_string(n) + (n == 1 ? " window" : " windows");
    // The counter's own check: a freshly built overlay allocates in its first frames.
    OrvikBenchAllocations cold{};
    bench.host.Render().Run([&] {
      bench.setOverlay(false);
      bench.setOverlay(true);
      bench.startCounting();
      for (int32_t id : ids) renderEvent(id);
      bench.stopCounting(&cold);
    });
    bench.report.Add({"heap allocations, first round of a new overlay, " + windows, "count",
                      static_cast<double>(cold.allocations), 0, ""});
    for (bool overlay : {true, false}) {
      OrvikBenchAllocations counts{};
      bench.host.Render().Run([&] {
        bench.setOverlay(overlay);
        for (int f = 0; f < kWarmUpFrames; ++f) renderEvent(ids[f % ids.size()]);
        bench.startCounting();
        for (int r = 0; r < kCountedRounds; ++r) {
          for (int32_t id : ids) renderEvent(id);
        }
        bench.stopCounting(&counts);
      });
      const double frames = static_cast<double>(kCountedRounds) * ids.size();
      const std::string label = windows + (overlay ? ", with overlay" : ", without overlay");
      bench.report.Add({"heap allocations a frame, " + label, "count", counts.allocations / frames, 0, ""});
      if (counts.allocations > 0) {
        char note[160];
        std::snprintf(
            note, sizeof note, "allocations (%s): %llu in %.0f frames, %llu of them the UI library's, %llu bytes",
            label.c_str(), static_cast<unsigned long long>(counts.allocations), frames,
            static_cast<unsigned long long>(counts.uiAllocations), static_cast<unsigned long long>(counts.bytes));
        bench.report.Note(note);
        NoteSites(bench, label, counts);
      }
    }
    bench.host.Render().Run([&] { bench.setOverlay(true); });
    for (int32_t id : ids) api.destroyWindow(id);
    std::printf("  allocations at %s counted\n", windows.c_str());
    std::fflush(stdout);
  }
  bench.report.Note("allocations: after " + std::to_string(kWarmUpFrames) + " frames, over " +
                    std::to_string(kCountedRounds) + " rounds; the graphics driver's own allocations are not counted");
}

}  // namespace bench
