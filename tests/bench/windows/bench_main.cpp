// The Windows benchmark program: measures frames, allocations and window creation of Orvik_bench.dll,
// prints the table and writes it to bench-windows.txt beside itself. Prints figures, never judges.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"

namespace bench {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring full(path);
  return full.substr(0, full.find_last_of(L'\\') + 1);
}

void RemoveSettingsFolder() {
  const std::wstring folder = ProgramFolder() + L"Orvik";
  DeleteFileW((folder + L"\\config.ini").c_str());
  RemoveDirectoryW(folder.c_str());
}

void FinishGpuWork(ID3D11Device* device, ID3D11DeviceContext* context) {
  D3D11_QUERY_DESC desc{};
  desc.Query = D3D11_QUERY_EVENT;
  ComPtr<ID3D11Query> query;
  if (FAILED(device->CreateQuery(&desc, query.ReleaseAndGetAddressOf()))) return;
  context->End(query.Get());
  BOOL done = FALSE;
  while (context->GetData(query.Get(), &done, sizeof done, 0) == S_FALSE) Sleep(0);
}

void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

namespace {

template <typename F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A map-like texture: 512 x 512 texels of smooth gradients with a grid.
ComPtr<ID3D11Texture2D> MapTexture(const orvik::host::EngineHost& host) {
  constexpr UINT kSize = 512;
  std::vector<uint32_t> texels(kSize * kSize);
  for (UINT y = 0; y < kSize; ++y) {
    for (UINT x = 0; x < kSize; ++x) {
      const bool line = x % 64 == 0 || y % 64 == 0;
      const uint32_t r = line ? 40 : 90 + x / 4, g = line ? 40 : 110 + y / 5, b = line ? 40 : 80;
      texels[y * kSize + x] = 0xFF000000u | (b << 16) | (g << 8) | r;
    }
  }
  return host.CreateTexture(DXGI_FORMAT_R8G8B8A8_UNORM, kSize, kSize, texels.data(), kSize * 4);
}

bool Wanted(int argc, char** argv, const char* part) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], part) == 0) return true;
  }
  return false;
}

}  // namespace
}  // namespace bench

// Usage: orvik_bench [frames] [allocations] [creation] [overlay] [pacing] [paced] [state] [windows]
// [remote] (default: all nine)
int main(int argc, char** argv) {
  using namespace bench;
  Bench bench;
  if (!bench.host.CreateDevice() || !bench.host.LoadPlugin(L"Orvik_bench.dll")) {
    std::fprintf(stderr, "orvik_bench: no device, or no Orvik_bench.dll beside the program\n");
    return 2;
  }
  HMODULE module = bench.host.Module();
  bench.startCounting = Export<OrvikBenchStartCounting>(module, "ORVIK_BenchStartCounting");
  bench.stopCounting = Export<OrvikBenchStopCounting>(module, "ORVIK_BenchStopCounting");
  bench.setOverlay = Export<OrvikBenchSetOverlay>(module, "ORVIK_BenchSetOverlay");
  bench.overlayProfile = Export<OrvikBenchOverlayProfileFn>(module, "ORVIK_BenchOverlayProfile");
  bench.composeEveryEvent = Export<OrvikBenchComposeEveryEvent>(module, "ORVIK_BenchComposeEveryEvent");
  bench.presentCount = Export<OrvikBenchPresentCount>(module, "ORVIK_BenchPresentCount");
  bench.setFrameRate = Export<OrvikBenchSetFrameRate>(module, "ORVIK_BenchSetFrameRate");
  bench.setViewers = Export<OrvikBenchSetViewers>(module, "ORVIK_BenchSetViewers");
  bench.waitPicture = Export<OrvikBenchWaitPicture>(module, "ORVIK_BenchWaitPicture");
  if (!bench.startCounting || !bench.stopCounting || !bench.setOverlay || !bench.overlayProfile ||
      !bench.composeEveryEvent || !bench.presentCount || !bench.setFrameRate || !bench.setViewers ||
      !bench.waitPicture) {
    std::fprintf(stderr, "orvik_bench: Orvik_bench.dll lacks its test-only exports\n");
    return 2;
  }
  bench.host.CallPluginLoad();
  bench.texture = MapTexture(bench.host);
  RemoveSettingsFolder();
  // The real pointer waits where no client area lies, so that no overlay control is hovered.
  SetCursorPos(1, 1);

  std::printf("orvik_bench: Orvik_bench.dll on the engine stand-in's device\n");
  std::fflush(stdout);
  if (Wanted(argc, argv, "frames")) MeasureFrames(bench);
  if (Wanted(argc, argv, "allocations")) MeasureAllocations(bench);
  if (Wanted(argc, argv, "creation")) MeasureCreation(bench);
  if (Wanted(argc, argv, "overlay")) MeasureOverlay(bench);
  if (Wanted(argc, argv, "pacing")) MeasurePacing(bench);
  if (Wanted(argc, argv, "paced")) MeasurePacedFrames(bench);
  if (Wanted(argc, argv, "state")) MeasureStateBackup(bench);
  if (Wanted(argc, argv, "windows")) MeasureWindows(bench);
  if (Wanted(argc, argv, "remote")) MeasureRemoteView(bench);

  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  bench.report.Note("machine: " + std::to_string(system.dwNumberOfProcessors) +
                    " logical processors, shared with whatever else runs; figures are medians of alternating trials");
  std::printf("\n");
  bench.report.Print();
  const std::wstring figures = ProgramFolder() + L"bench-windows.txt";
  if (!bench.report.Write(figures)) std::fprintf(stderr, "orvik_bench: the figures file could not be written\n");
  bench.host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  bench.host.CallPluginUnload();
  return 0;
}
