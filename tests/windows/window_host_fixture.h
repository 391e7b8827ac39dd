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

// Creates a window and waits until its thread has made the content window and shown it; the float
// window, or null.
inline HWND OpenWindow(const wchar_t* title, int32_t width, int32_t height, int32_t* id) {
  *id = Orvik().createWindow(reinterpret_cast<const char16_t*>(title), width, height);
  if (*id == 0) return nullptr;
  HWND frame = FindFloatWindow(title);
  if (frame == nullptr) return nullptr;
  lab::WaitUntil([&] { return ContentWindowOf(frame) != nullptr && IsWindowVisible(frame); }, 5000);
  return frame;
}

// The same, with the window's id and content window together; all null when the opening failed.
inline OpenedWindow OpenWindow(const wchar_t* title, int32_t width, int32_t height) {
  OpenedWindow w;
  w.frame = OpenWindow(title, width, height, &w.id);
  if (w.frame != nullptr) w.content = ContentWindowOf(w.frame);
  return w;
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
