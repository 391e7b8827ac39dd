// The demo game as a program: the engine stand-in loads Orvik.dll from the folder above this one,
// the railway map runs in an Orvik window until the player closes it.
// Usage: orvik_demo [--cartwell] [--seconds S] [--screenshot-after S]
//   --cartwell            the companion map add-on is installed: its menu appears in the settings
//   --seconds S           quits after S seconds, as if the player had closed the window
//   --screenshot-after S  after S seconds asks the lab's agent for a picture of the window
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "demo_game.h"
#include "lab_screenshot.h"

namespace {

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The window's outer rectangle with a margin for the window manager's frame, which lies outside it.
RECT PictureArea(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // A frame drawn by a window manager is not part of the window's rectangle: take room for it.
  const LONG title = origin.y - area.top < 20 ? 28 : 4;
  area.left -= 4;
  area.top -= title;
  area.right += 4;
  area.bottom += 4;
  return area;
}

}  // namespace

int main(int argc, char** argv) {
  orvik::demo::DemoOptions options;
  double seconds = -1, screenshotAfter = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cartwell") == 0) {
      options.cartwellInstalled = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--screenshot-after") == 0 && i + 1 < argc) {
      screenshotAfter = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: orvik_demo [--cartwell] [--seconds S] [--screenshot-after S]\n");
      return 2;
    }
  }

  const std::wstring folder = ExecutableFolder();
  // The game ships the plugin's settings folder; the plugin itself never makes it.
  CreateDirectoryW((folder + L"Orvik").c_str(), nullptr);
  const std::wstring plugin = folder + L"..\\Orvik.dll";

  orvik::host::EngineHost host;
  if (!host.CreateDevice() || !host.LoadPlugin(plugin.c_str())) {
    std::fprintf(stderr, "orvik_demo: no Direct3D 11 device, or no Orvik.dll in the folder above\n");
    return 3;
  }
  host.CallPluginLoad();
  int status = 0;
  {
    orvik::demo::DemoGame game(host, options);
    if (!game.Open()) {
      std::fprintf(stderr, "orvik_demo: the window could not be opened\n");
      status = 4;
    } else {
      const auto start = std::chrono::steady_clock::now();
      auto next = start;
      bool pictured = false;
      while (game.Frame()) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!pictured && screenshotAfter >= 0 && elapsed >= screenshotAfter) {
          pictured = true;
          const bool taken = orvik::demo::RequestLabScreenshot(PictureArea(game.FloatWindow()));
          std::printf("orvik_demo: screenshot %s\n", taken ? "taken" : "not taken (no lab agent)");
          std::fflush(stdout);
        }
        if (seconds >= 0 && elapsed >= seconds) break;
        next += std::chrono::milliseconds(16);
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
      }
    }
  }  // the game destroys its window, which saves the settings
  host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  host.CallPluginUnload();
  return status;
}
