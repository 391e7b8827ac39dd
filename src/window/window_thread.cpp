// The window thread: the system's side of a window's life (the float window, dark frame, system menu,
// content window and message loop); and the creating side's start, wait and close.
#include "window/window_thread.h"

#include "plugin/window_lifecycle.h"
#include "plugin/window_waits.h"
#include "window/dark_frame.h"
#include "window/window_classes.h"
#include "window/window_hotkeys.h"
#include "window/window_modes.h"
#include "window/window_placement.h"
#include "window/window_procs.h"
#include "window/window_see_through.h"
#include "window/window_switches.h"

namespace orvik {
namespace {

// What the new thread receives: the shared parameter block and the reference on this library that
// the thread gives back as its very last act.
struct ThreadStart {
  std::shared_ptr<WindowThreadParams> params;
  HMODULE module = nullptr;
};

void CreateContentWindow(HWND frame, WindowState& state, HINSTANCE instance) {
  RegisterContentWindowClassOnce();
  RECT client{};
  GetClientRect(frame, &client);
  HWND content = CreateWindowExW(0, kContentWindowClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                 client.bottom, frame, nullptr, instance, nullptr);
  state.contentWindow.store(content);
  StoreClientSize(state, client.right, client.bottom);
}

// The system's side of a window's life: the float window with its dark frame, system menu switches
// and content window, and the message loop that ends with WM_QUIT, which the float window posts when
// it is destroyed. The close's save happens in the float window's procedure.
class SystemWindowPlatform final : public WindowPlatform {
 public:
  const MonitorLayout& Monitors() override { return monitors_; }
  FrameMetrics Frame() override { return OverlappedFrame(); }

  bool Create(const WindowOpening& opening) override {
    opening_ = opening;
    const CreationGeometry& geometry = opening.geometry;
    const int x = geometry.systemPlaces ? CW_USEDEFAULT : geometry.x;
    const int y = geometry.systemPlaces ? CW_USEDEFAULT : geometry.y;
    FloatWindowCreation creation{opening.id, opening.state};
    frame_ = CreateWindowExW(FloatWindowExtendedStyle(), kFloatWindowClassName,
                             reinterpret_cast<const wchar_t*>(opening.title.c_str()),
                             WS_OVERLAPPEDWINDOW | (opening.maximized ? WS_MAXIMIZE : 0), x, y, geometry.width,
                             geometry.height, nullptr, nullptr, instance_, &creation);
    return frame_ != nullptr;
  }

  void Discard() override { DestroyWindow(frame_); }

  void Show(bool registered) override {
    WindowState* state = opening_.state;
    ApplyDarkFrame(frame_);
    AddSwitchItems(frame_);
    // The hotkeys before the switches, since click-through stays on only with its hotkey.
    ClaimHotkeys(frame_);
    NameClickThroughHotkey(frame_);
    if (state != nullptr) ApplyStartSwitches(frame_, *state);
    if (state != nullptr && registered) CreateContentWindow(frame_, *state, instance_);
    // Shown as it was made, without taking the game's keyboard when its switch keeps it (as the switch
    // left the window's style); a full-screen window as it stands, which maximising again would undo.
    const bool fullScreen = state != nullptr && state->fullScreen.load();
    ShowWindow(frame_, !TakesActivation(frame_) ? SW_SHOWNA
                       : fullScreen             ? SW_SHOW
                       : opening_.maximized     ? SW_SHOWMAXIMIZED
                                                : SW_SHOWDEFAULT);
    UpdateWindow(frame_);
  }

  void RunUntilDestroyed() override {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

 private:
  SystemMonitors monitors_;
  HINSTANCE instance_ = GetModuleHandleW(nullptr);
  WindowOpening opening_;
  HWND frame_ = nullptr;
};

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
  SystemWindowPlatform platform;
  return static_cast<DWORD>(RunWindowLife(std::move(params), platform));
}

void WindowThreadCloser::operator()(WindowThread* thread) const noexcept {
  CloseHandle(thread->handle);
  delete thread;
}

WindowThreadHandle StartWindowThread(std::shared_ptr<WindowThreadParams> params) {
  // The thread's own reference on this library, taken before the thread exists so that no moment
  // is left in which an unload could pull the code from under it.
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WindowThreadEntry),
                          &self)) {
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
  static_cast<void>(start.release());  // the thread owns it now
  return WindowThreadHandle(new WindowThread{thread});
}

bool WaitForWindowThread(WindowThread& thread, uint32_t timeoutMs) {
  return WaitForSingleObject(thread.handle, timeoutMs) == WAIT_OBJECT_0;
}

void PostCloseRequest(NativeWindow floatWindow) { PostMessageW(static_cast<HWND>(floatWindow), WM_CLOSE, 0, 0); }

// The same command as the system-menu item, so that both act and save alike.
void RequestWindowSwitch(NativeWindow floatWindow, WindowSwitch which) {
  PostMessageW(static_cast<HWND>(floatWindow), WM_SYSCOMMAND, static_cast<WPARAM>(which), 0);
}

// Sent, so that the call returns once the window's thread has applied it; a thread that does not
// answer within the wait (or a window that is gone) leaves the switch as it was.
bool ApplyWindowSwitch(NativeWindow floatWindow, int32_t which, bool on) {
  DWORD_PTR applied = 0;
  return SendMessageTimeoutW(static_cast<HWND>(floatWindow), kApplySwitchMessage, static_cast<WPARAM>(which),
                             on ? 1 : 0, SMTO_ABORTIFHUNG, kSwitchWaitMs, &applied) != 0 &&
         applied != 0;
}

void RequestOpacity(NativeWindow floatWindow, int32_t percent) {
  PostMessageW(static_cast<HWND>(floatWindow), kSetOpacityMessage, static_cast<WPARAM>(percent), 0);
}

void WakeForRemoteInput(NativeWindow floatWindow) {
  PostMessageW(static_cast<HWND>(floatWindow), kRemoteInputMessage, 0, 0);
}

}  // namespace orvik
