// The stand-in engine as a program: loads Orvik.dll, opens one window and shows a panning test
// pattern in it until the window is closed or the frame budget is spent.
// Usage: orvik_engine [--frames N] [--exit-bound]
//   --exit-bound  ends the process with the plugin still bound and its window open, as a game that
//                 quits without tearing anything down.
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine_host.h"

namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kCaption[] = L"Orvik engine stand-in";
constexpr UINT kPatternSize = 256;

std::vector<uint32_t> CheckerPattern() {
  std::vector<uint32_t> texels(kPatternSize * kPatternSize);
  for (UINT y = 0; y < kPatternSize; ++y) {
    for (UINT x = 0; x < kPatternSize; ++x) {
      const bool dark = ((x / 32) + (y / 32)) % 2 == 0;
      const uint32_t red = x, green = y, blue = dark ? 0x40u : 0xC0u;
      texels[y * kPatternSize + x] = 0xFF000000u | (blue << 16) | (green << 8) | red;  // RGBA bytes
    }
  }
  return texels;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = -1;
  bool exitBound = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
    if (std::strcmp(argv[i], "--exit-bound") == 0) exitBound = true;
  }

  orvik::host::EngineHost host;
  if (!host.Start()) {
    std::fprintf(stderr, "orvik_engine: no device or no Orvik.dll beside the program\n");
    return 2;
  }
  const orvik::host::PluginApi& api = host.Api();
  const int32_t id = api.createWindow(u"Orvik engine stand-in", 800, 600);
  if (id == 0) {
    std::fprintf(stderr, "orvik_engine: the window could not be created\n");
    return 3;
  }
  const std::vector<uint32_t> pattern = CheckerPattern();
  ComPtr<ID3D11Texture2D> texture =
      host.CreateTexture(DXGI_FORMAT_R8G8B8A8_UNORM, kPatternSize, kPatternSize, pattern.data(), kPatternSize * 4);

  orvik::InputEvent events[64];
  for (long frame = 0; frames < 0 || frame < frames; ++frame) {
    if (orvik::host::FindFloatWindow(kCaption) == nullptr) break;  // closed by the user
    const float pan = 0.25f + 0.25f * static_cast<float>((frame % 240) < 120 ? frame % 120 : 120 - frame % 120) / 120;
    api.setFrameTexture(id, texture.Get(), pan, pan, pan + 0.5f, pan + 0.5f);
    host.RenderEvent(id);
    while (api.pollInputEvents(id, events, 64) > 0) {
    }
    Sleep(16);
  }
  if (exitBound) ExitProcess(0);

  api.destroyWindow(id);
  host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  host.CallPluginUnload();
  host.FreePlugin();
  return 0;
}
