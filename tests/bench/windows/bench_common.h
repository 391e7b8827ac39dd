// What the benchmark parts share: the engine stand-in with Orvik_bench.dll loaded, its test-only
// exports, the texture every frame shows, the window grid, a clock, and the figures' report.
#pragma once

#include <windows.h>

#include <wrl/client.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_probe.h"
#include "bench_report.h"
#include "engine_host.h"

namespace bench {

using Microsoft::WRL::ComPtr;

struct Bench {
  orvik::host::EngineHost host;
  OrvikBenchStartCounting startCounting = nullptr;
  OrvikBenchStopCounting stopCounting = nullptr;
  OrvikBenchSetOverlay setOverlay = nullptr;
  OrvikBenchOverlayProfileFn overlayProfile = nullptr;
  OrvikBenchComposeEveryEvent composeEveryEvent = nullptr;
  OrvikBenchPresentCount presentCount = nullptr;
  OrvikBenchSetFrameRate setFrameRate = nullptr;
  OrvikBenchSetViewers setViewers = nullptr;
  OrvikBenchWaitPicture waitPicture = nullptr;
  ComPtr<ID3D11Texture2D> texture;  // 512 x 512, what the game's map would be
  Report report;
};

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

// The value below which `share` (0 to 1) of the values lie.
inline double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  return values[at];
}

// Up to 16 windows side by side on the 1280 x 800 screen, 4 x 4 cells of 320 x 200 (outer size).
constexpr int kCellWidth = 320;
constexpr int kCellHeight = 200;
inline POINT Cell(int index) { return POINT{(index % 4) * kCellWidth, (index / 4) * kCellHeight}; }

// No settings file beside the program: every window opens in the size asked for, and nothing is
// saved when it closes.
void RemoveSettingsFolder();

// Waits for GPU work queued so far on the engine's context: the time a frame costs includes drawing.
void FinishGpuWork(ID3D11Device* device, ID3D11DeviceContext* context);

// Dispatches messages of this thread for `ms` milliseconds.
void Pump(DWORD ms);

void MeasureFrames(Bench& bench);
void MeasureAllocations(Bench& bench);
void MeasureCreation(Bench& bench);
void MeasureOverlay(Bench& bench);
void MeasurePacing(Bench& bench);
void MeasurePacedFrames(Bench& bench);
void MeasureStateBackup(Bench& bench);
void MeasureWindows(Bench& bench);
void MeasureRemoteView(Bench& bench);

}  // namespace bench
