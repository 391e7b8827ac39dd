// The window thread: settings, placement, the float window and its creation handshake, dark frame,
// system menu, content window and message loop; and the creating side's start, wait and close.
#include "window_thread.h"

#include <mutex>

#include "always_on_top.h"
#include "dark_frame.h"
#include "placement.h"
#include "settings.h"
#include "window_classes.h"
#include "window_procs.h"
#include "window_registry.h"

namespace orvik {
namespace {

// What the new thread receives: the shared parameter block and the reference on this library that
// the thread gives back as its very last act.
struct ThreadStart {
  std::shared_ptr<WindowThreadParams> params;
  HMODULE module = nullptr;
};

ScreenArea VirtualScreen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// A negative windowX means that no position was saved; the check is skipped then.
void RejectUnreachablePosition(WindowState& state) {
  if (state.windowX.load() < 0) return;
  if (!SavedPositionFits(state.windowX.load(), state.windowY.load(), state.windowWidth.load(), VirtualScreen())) {
    state.windowX.store(-1);
    state.windowY.store(-1);
  }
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
  CreationGeometry geometry{CW_USEDEFAULT, CW_USEDEFAULT, requestedWidth, requestedHeight};
  if (state) {
    state->windowWidth.store(requestedWidth);
    state->windowHeight.store(requestedHeight);
    LoadSettings(state.get());
    RejectUnreachablePosition(*state);
    geometry = ChooseCreationGeometry(state->windowX.load(), state->windowY.load(), state->windowWidth.load(),
                                      state->windowHeight.load(), requestedWidth, requestedHeight, CW_USEDEFAULT);
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  FloatWindowCreation creation{id, state.get()};
  HWND frame = CreateWindowExW(WS_EX_APPWINDOW, kFloatWindowClassName, reinterpret_cast<const wchar_t*>(title.c_str()),
                               WS_OVERLAPPEDWINDOW, geometry.x, geometry.y, geometry.width, geometry.height,
                               nullptr, nullptr, instance, &creation);
  const bool someoneWaits = params->readyEvent.Signal(frame != nullptr);
  params.reset();
  if (frame == nullptr) return 1;
  if (!someoneWaits) {
    // The creator gave up and has retired the id: this window is nobody's. It goes without saving.
    DestroyWindow(frame);
    return 1;
  }

  ApplyDarkFrame(frame);
  if (AddAlwaysOnTopItem(frame) && state && state->alwaysOnTop.load()) {
    SetTopmost(frame, true);
    CheckAlwaysOnTopItem(frame, true);
  }
  if (state && FindWindowState(id) == state) CreateContentWindow(frame, *state, instance);
  ShowWindow(frame, SW_SHOWDEFAULT);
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
