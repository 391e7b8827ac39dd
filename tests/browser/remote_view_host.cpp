// The game side of the browser tests: loads Orvik.dll through the engine stand-in, opens one window
// whose remote view its settings file switches on, shows four coloured quarters in it, renders and
// polls as a game does, and answers the test driver's commands line by line on stdin and stdout.
// Usage: remote_view_host WIDTH HEIGHT
//   url        the view's address (ORVIK_GetRemoteViewUrl)
//   events     every record the game polled since the last "events": kind:x:y:delta;...
//   frames     how many render events have been issued so far
//   minimise   minimises the float window; "restore" shows it again
//   quit       destroys the window, unloads the plugin and ends with 0
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_host.h"

namespace {

using orvik::host::ComPtr;

constexpr wchar_t kCaption[] = L"Orvik remote view";

// Red top left, green top right, blue bottom left, white bottom right (RGBA bytes).
std::vector<uint32_t> Quarters(UINT width, UINT height) {
  std::vector<uint32_t> texels(static_cast<std::size_t>(width) * height);
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      uint32_t colour = !bottom ? (!right ? 0xFF0000FFu : 0xFF00FF00u) : (!right ? 0xFFFF0000u : 0xFFFFFFFFu);
      texels[static_cast<std::size_t>(y) * width + x] = colour;
    }
  }
  return texels;
}

void Reply(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 640;
  const int height = argc > 2 ? std::atoi(argv[2]) : 480;
  std::setvbuf(stdout, nullptr, _IOLBF, 1 << 16);

  orvik::host::EngineHost host;
  if (!host.Start()) {
    Reply("error no device or no Orvik.dll beside the program");
    return 2;
  }
  const orvik::host::PluginApi& api = host.Api();
  const int32_t id = api.createWindow(u"Orvik remote view", width, height);
  if (id == 0) {
    Reply("error the window could not be created");
    return 3;
  }
  const std::vector<uint32_t> texels = Quarters(256, 256);
  ComPtr<ID3D11Texture2D> texture = host.CreateTexture(DXGI_FORMAT_R8G8B8A8_UNORM, 256, 256, texels.data(), 256 * 4);
  api.setFrameTexture(id, texture.Get(), 0.0f, 0.0f, 1.0f, 1.0f);

  // The game's loop: a render event and a poll about every 16 ms.
  std::mutex eventsMutex;
  std::string polled;
  std::atomic<bool> running{true};
  std::atomic<long> frames{0};
  std::thread game([&] {
    orvik::InputEvent events[64];
    while (running.load()) {
      host.RenderEvent(id);
      frames.fetch_add(1);
      int32_t count = 0;
      while ((count = api.pollInputEvents(id, events, 64)) > 0) {
        std::lock_guard<std::mutex> lock(eventsMutex);
        for (int32_t i = 0; i < count; ++i) {
          char record[96];
          std::snprintf(record, sizeof record, "%d:%.4f:%.4f:%.4f;", static_cast<int>(events[i].kind),
                        static_cast<double>(events[i].x), static_cast<double>(events[i].y),
                        static_cast<double>(events[i].delta));
          polled += record;
        }
      }
      Sleep(16);
    }
  });

  Reply("ready");
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::string command(line);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
    if (command == "url") {
      char16_t buffer[128] = {};
      const int32_t length = api.getRemoteViewUrl(id, buffer, 128);
      std::string url;
      for (int32_t i = 0; i < length; ++i) url.push_back(static_cast<char>(buffer[i]));
      Reply("url " + url);
    } else if (command == "events") {
      std::lock_guard<std::mutex> lock(eventsMutex);
      Reply("events " + polled);
      polled.clear();
    } else if (command == "frames") {
      Reply("frames " + std::to_string(frames.load()));
    } else if (command == "minimise" || command == "restore") {
      HWND frame = orvik::host::FindFloatWindow(kCaption);
      ShowWindow(frame, command == "minimise" ? SW_MINIMIZE : SW_RESTORE);
      Reply(std::string("done ") + (IsIconic(frame) ? "minimised" : "shown"));
    } else if (command == "quit") {
      break;
    } else {
      Reply("error unknown command " + command);
    }
  }
  running.store(false);
  game.join();
  api.setFrameTexture(id, nullptr, 0.0f, 0.0f, 1.0f, 1.0f);
  texture.Reset();
  api.destroyWindow(id);
  host.SendDeviceEvent(kUnityGfxDeviceEventShutdown);
  host.CallPluginUnload();
  const bool freed = host.FreePlugin();
  Reply(freed ? "bye" : "bye with the library still loaded");
  return 0;
}
