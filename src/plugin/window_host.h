// What the plugin core needs from the window host. On Windows src/window provides it; native test
// builds link a stand-in that behaves the same way without a window system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/ready_event.h"
#include "plugin/window_switch_list.h"

namespace orvik {

using NativeWindow = void*;  // a window handle; HWND on Windows

// The block the creating call hands to a new window thread. Both sides share it, so a window thread
// that reports late still finds it alive; it then learns from `readyEvent` that nobody waits.
struct WindowThreadParams {
  std::u16string title;  // owned copy of the caption
  int32_t requestedWidth = 0;
  int32_t requestedHeight = 0;
  int32_t windowId = 0;
  ReadyEvent readyEvent;
};

class WindowThread;
struct WindowThreadCloser {
  void operator()(WindowThread* thread) const noexcept;  // closes the handle; the thread runs on
};
using WindowThreadHandle = std::unique_ptr<WindowThread, WindowThreadCloser>;

// Registers the float-window class once per process; false when that fails.
bool RegisterFloatWindowClass();
// Starts a thread running the window; null when no thread could be started.
WindowThreadHandle StartWindowThread(std::shared_ptr<WindowThreadParams> params);
// Waits at most `timeoutMs` for the thread to end; true when it has ended.
bool WaitForWindowThread(WindowThread& thread, uint32_t timeoutMs);
// Posts the close request (WM_CLOSE) to a float window.
void PostCloseRequest(NativeWindow floatWindow);
// Asks the float window's own thread to flip a switch exactly as its system-menu item does; returns at
// once, from any thread.
void RequestWindowSwitch(NativeWindow floatWindow, WindowSwitch which);
// Hands a switch (a WindowSwitch's command or kShownSwitchId) with its new value to the float window's
// own thread, which applies it as the menu does (a switch the game sets may turn click-through on with
// no hotkey), and waits until it has, at most kSwitchWaitMs; false when it was not applied.
bool ApplyWindowSwitch(NativeWindow floatWindow, int32_t which, bool on);
// Asks the float window's own thread for another opacity (percent); returns at once.
void RequestOpacity(NativeWindow floatWindow, int32_t percent);
// Asks the float window's own thread to route the remote input waiting for it (DrainRemoteInput);
// returns at once, from any thread.
void WakeForRemoteInput(NativeWindow floatWindow);

}  // namespace orvik
