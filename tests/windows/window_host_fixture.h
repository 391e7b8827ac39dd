// Shared helpers of every program that opens plugin windows: Orvik.dll's exports, finding, opening and
// sizing float windows, counting threads (settings file: settings_file.h; engine: compositor_fixture.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_host.h"
#include "lab_agent.h"
#include "plugin/orvik_api.h"
#include "plugin_api.h"
#include "process_census.h"
#include "settings_file.h"
#include "window/window_classes.h"

namespace fixture {

// The names and ids the tests look for, from the product's own header.
inline constexpr const wchar_t* kFloatClass = orvik::kFloatWindowClassName;
inline constexpr const wchar_t* kContentClass = orvik::kContentWindowClassName;
constexpr UINT kAlwaysOnTopCommand = orvik::kAlwaysOnTopCommandId;
constexpr UINT kKeepGameFocusCommand = orvik::kKeepGameFocusCommandId;
constexpr UINT kSetTopmostMessage = orvik::kSetTopmostMessage;

inline HMODULE Plugin() {
  static HMODULE module = LoadLibraryW(L"Orvik.dll");
  return module;
}

// The exports the window tests call, resolved from one loaded copy of the library.
using Api = orvik::host::PluginApi;

inline const Api& Orvik() {
  static Api api(Plugin());
  return api;
}

// --- windows and threads of this process ---------------------------------------------------------------

inline std::vector<HWND> FloatWindows() {
  std::vector<HWND> windows;
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, kFloatClass, nullptr)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) windows.push_back(window);
  }
  return windows;
}
using orvik::host::ContentWindowOf;
using orvik::host::FindFloatWindow;
inline bool Topmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Threads and open handles of this process, counted as the reliability tests count them.
using census::HandleCount;
using census::ThreadCount;

struct Size {
  int32_t width = -1;
  int32_t height = -1;
  bool operator==(const Size& other) const { return width == other.width && height == other.height; }
};
inline Size WindowSize(int32_t id) {
  Size size;
  Orvik().getWindowSize(id, &size.width, &size.height);
  return size;
}
inline Size ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// A window a test program keeps open for its cases: its id and both of its windows.
struct OpenedWindow {
  int32_t id = 0;
  HWND frame = nullptr;
  HWND content = nullptr;
  bool Valid() const { return id != 0 && frame != nullptr && content != nullptr; }
};

// What OpenWindow waits for once the creation call has returned.
enum class OpenUntil {
  // The window's thread has made the content window and shown the float window.
  Shown,
  // That, and the plugin reports the client size the content window has: the first layout is done,
  // so frames are composed for the window's real size.
  SizeReported,
};

// Creates a window through `api` and waits for `until`. The id is 0 when the creation failed, the
// windows null when none appeared. The window opens where the settings file says; a test that wants
// the size it asks for clears the file first (ForgetSavedPlacement).
inline OpenedWindow OpenWindow(const Api& api, const std::wstring& title, int32_t width, int32_t height,
                               OpenUntil until) {
  OpenedWindow window;
  window.id = api.createWindow(reinterpret_cast<const char16_t*>(title.c_str()), width, height);
  if (window.id == 0) return window;
  // The creation call returns once the float window exists; its content window comes right after.
  window.frame = FindFloatWindow(title);
  if (window.frame == nullptr) return window;
  lab::WaitUntil(
      [&] {
        window.content = ContentWindowOf(window.frame);
        return window.content != nullptr && IsWindowVisible(window.frame);
      },
      5000);
  if (until == OpenUntil::SizeReported) {
    lab::WaitUntil(
        [&] {
          RECT client{};
          int32_t w = 0, h = 0;
          GetClientRect(window.content, &client);
          api.getWindowSize(window.id, &w, &h);
          return client.right > 0 && client.right == w && client.bottom == h;
        },
        3000);
    lab::PumpMessages(150);
  }
  return window;
}

// Asks for the float window's outer size that makes its client area `width` by `height`; the caller
// waits for whichever side of it (the window, the plugin) it checks.
inline void RequestClientSize(HWND frame, int width, int height) {
  RECT outer{}, client{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &client);
  const int frameX = (outer.right - outer.left) - client.right;
  const int frameY = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(frame, nullptr, 0, 0, width + frameX, height + frameY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets the float window's outer size so that its client area is `width` by `height`.
inline bool SetClientSize(HWND frame, int width, int height) {
  RequestClientSize(frame, width, height);
  return lab::WaitUntil([&] { return ClientSize(frame) == Size{width, height}; }, 2000);
}

inline std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}

}  // namespace fixture
