// The window thread: settings, placement, the float window and its creation handshake, dark frame,
// system menu, content window and message loop; and the creating side's start, wait and close.
#include "window_thread.h"

#include <mutex>
#include <optional>

#include "dark_frame.h"
#include "settings.h"
#include "window_classes.h"
#include "window_placement.h"
#include "window_procs.h"
#include "window_registry.h"
#include "window_switches.h"

namespace orvik {
namespace {

// What the new thread receives: the shared parameter block and the reference on this library that
// the thread gives back as its very last act.
struct ThreadStart {
  std::shared_ptr<WindowThreadParams> params;
  HMODULE module = nullptr;
};

// The saved placement checked against the monitors that exist now.
CreationGeometry ChooseGeometry(const WindowState& state, int32_t requestedWidth, int32_t requestedHeight) {
  const SavedWindow saved{state.windowX.load(), state.windowY.load(), state.windowWidth.load(),
                          state.windowHeight.load()};
  return PlaceWindow(saved, requestedWidth, requestedHeight, OverlappedFrame(), SystemMonitors());
}

void CreateContentWindow(HWND frame, WindowState& state, HINSTANCE instance) {
  RegisterContentWindowClassOnce();
  RECT client{};
  GetClientRect(frame, &client);
  HWND content = CreateWindowExW(0, kContentWindowClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                 client.bottom, frame, nullptr, instance, nullptr);
  state.contentWindow.store(content);
  state.clientWidth.store(client.right);
  state.clientHeight.store(client.bottom);
}

// The loop ends with WM_QUIT, which the float window posts when it is destroyed.
void RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void MarkClosedIfRegistered(WindowId id, const WindowState* held) {
  WindowRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.registryLock);
  auto entry = registry.entries.find(id);
  if (entry != registry.entries.end() && entry->second.get() == held) entry->second->windowOpen.store(false);
}

DWORD WINAPI WindowThreadEntry(void* raw) {
  HMODULE module = nullptr;
  DWORD exitCode = 1;
  {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    module = start->module;
    exitCode = WindowThreadMain(std::move(start->params));
  }
  // Nothing of this library runs after this call, so the game may unload it while windows close.
  FreeLibraryAndExitThread(module, exitCode);
}

}  // namespace

DWORD WindowThreadMain(std::shared_ptr<WindowThreadParams> params) {
  const WindowId id = params->windowId;
  const std::u16string title = params->title;
  const int32_t requestedWidth = params->requestedWidth;
  const int32_t requestedHeight = params->requestedHeight;

  // Held until the thread ends: the float window keeps the record's address, and the record must
  // outlive every message, even when the game has already destroyed the window's id.
  const WindowStatePtr state = FindWindowState(id);
  CreationGeometry geometry{true, 0, 0, requestedWidth, requestedHeight};
  // The settings file is this window's until the thread ends, after the close has saved it.
  std::optional<SettingsSlotLease> slot;
  if (state) {
    slot.emplace(Registry().settingsSlotsTaken);
    state->settingsSlot = slot->Number();
    state->windowWidth.store(requestedWidth);
    state->windowHeight.store(requestedHeight);
    LoadSettings(state.get());
    geometry = ChooseGeometry(*state, requestedWidth, requestedHeight);
  }
  const int x = geometry.systemPlaces ? CW_USEDEFAULT : geometry.x;
  const int y = geometry.systemPlaces ? CW_USEDEFAULT : geometry.y;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  FloatWindowCreation creation{id, state.get()};
  const bool keepGameFocus = !state || state->keepGameFocus.load();
  // Made maximised at once from its restored rectangle, the window maximises on that monitor.
  const bool maximized = state && state->windowMaximized.load();
  HWND frame = CreateWindowExW(FloatWindowExtendedStyle(keepGameFocus), kFloatWindowClassName,
                               reinterpret_cast<const wchar_t*>(title.c_str()),
                               WS_OVERLAPPEDWINDOW | (maximized ? WS_MAXIMIZE : 0), x, y, geometry.width,
                               geometry.height, nullptr, nullptr, instance, &creation);
  const bool someoneWaits = params->readyEvent.Signal(frame != nullptr);
  params.reset();
  if (frame == nullptr) return 1;
  if (!someoneWaits) {
    // The creator gave up and has retired the id: this window is nobody's. It goes without saving.
    DestroyWindow(frame);
    return 1;
  }

  ApplyDarkFrame(frame);
  if (AddSwitchItems(frame) && state) {
    if (state->alwaysOnTop.load()) {
      SetTopmost(frame, true);
      CheckSwitchItem(frame, kAlwaysOnTopCommandId, true);
    }
    CheckSwitchItem(frame, kKeepGameFocusCommandId, state->keepGameFocus.load());
  }
  if (state && FindWindowState(id) == state) CreateContentWindow(frame, *state, instance);
  // Shown as it was made, without taking the game's keyboard when it should keep it.
  ShowWindow(frame, keepGameFocus ? SW_SHOWNA : maximized ? SW_SHOWMAXIMIZED : SW_SHOWDEFAULT);
  UpdateWindow(frame);

  RunMessageLoop();
  MarkClosedIfRegistered(id, state.get());
  return 0;
}

void WindowThreadCloser::operator()(WindowThread* thread) const noexcept { delete thread; }

WindowThreadHandle StartWindowThread(std::shared_ptr<WindowThreadParams> params) {
  // The thread's own reference on this library, taken before the thread exists so that no moment
  // is left in which an unload could pull the code from under it.
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&WindowThreadEntry), &self)) {
    return nullptr;
  }
  auto start = std::make_unique<ThreadStart>();
  start->params = std::move(params);
  start->module = self;
  HANDLE thread = CreateThread(nullptr, 0, WindowThreadEntry, start.get(), 0, nullptr);
  if (thread == nullptr) {
    FreeLibrary(self);
    return nullptr;
  }
  start.release();  // the thread owns it now
  return WindowThreadHandle(new WindowThread(UniqueHandle(thread)));
}

bool WaitForWindowThread(WindowThread& thread, uint32_t timeoutMs) {
  return WaitForSingleObject(thread.Handle(), timeoutMs) == WAIT_OBJECT_0;
}

void PostCloseRequest(NativeWindow frameWindow) {
  PostMessageW(static_cast<HWND>(frameWindow), WM_CLOSE, 0, 0);
}

}  // namespace orvik
