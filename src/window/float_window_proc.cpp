// The float window's procedure: binding to its record, size, close, the two switches, activation, DPI
// changes, the mouse messages (routed to the overlay and the game by pointer_route.h), and the capture
// and leave that end a press or a hover. Runs only on the window's own thread.
#include <windowsx.h>

#include "plugin/pointer_route.h"
#include "plugin/render_seam.h"
#include "plugin/window_lifecycle.h"
#include "plugin/window_registry.h"
#include "window/touch_input.h"
#include "window/window_classes.h"
#include "window/window_dpi.h"
#include "window/window_modes.h"
#include "window/window_placement.h"
#include "window/window_procs.h"
#include "window/window_switches.h"

namespace orvik {
namespace {

// The record the window was bound to at creation, or null. The window thread holds that record for
// as long as it runs, and every message of this window is handled on that thread.
WindowState* BoundState(HWND window) {
  return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Bind(HWND window, const CREATESTRUCTW& create) {
  const auto* creation = static_cast<const FloatWindowCreation*>(create.lpCreateParams);
  if (creation == nullptr || creation->heldState == nullptr) return;
  // Under the registry's lock: a destroy that comes later finds the frame window to close.
  Registry().WhileRegistered(creation->windowId, creation->heldState, [window](WindowState& state) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    state.dpi.store(WindowDpi(window));
    state.floatWindow.store(window);
  });
}

// The render thread holds the swap chain for a whole frame and may meanwhile send this thread a
// message (DXGI does, on resizes and mode changes), so the wait serves sent messages.
void ReleaseSwapChainServingMessages(WindowState& state) {
  while (!TryReleaseSwapChain(state)) {
    MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_SENDMESSAGE, 0);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void OnSize(WindowState& state, LPARAM lParam) {
  HWND content = static_cast<HWND>(state.contentWindow.load());
  if (content == nullptr) return;  // the float window's own creation: no child yet
  const int width = LOWORD(lParam);
  const int height = HIWORD(lParam);
  SetWindowPos(content, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  state.clientWidth.store(width);
  state.clientHeight.store(height);
}

void OnClose(HWND window, WindowState* state) {
  if (state != nullptr) SaveOnClose(*state, ModePlacementToSave(window, *state));
  DestroyWindow(window);
}

void OnDestroy(WindowState* state) {
  if (state != nullptr) {
    ReleaseSwapChainServingMessages(*state);
    state->floatWindow.store(nullptr);
  }
  PostQuitMessage(0);
}

// A full-screen window stays topmost; the setting takes effect when it leaves full screen.
bool HoldsTopmostForFullScreen(const WindowState* state) { return state != nullptr && state->fullScreen.load(); }

// What the switch flips from: the window's real topmost state, which something else may have changed;
// in full screen, which holds topmost whatever the switch says, the setting.
bool AlwaysOnTopNow(HWND window, const WindowState* state) {
  return HoldsTopmostForFullScreen(state) ? state->alwaysOnTop.load() : IsTopmost(window);
}

void SetAlwaysOnTop(HWND window, WindowState* state, bool on) {
  if (!HoldsTopmostForFullScreen(state)) SetTopmost(window, on);
  CheckSwitchItem(window, kAlwaysOnTopCommandId, on);
  if (state != nullptr) state->alwaysOnTop.store(on);
}

// The switch follows the window's real style, as the topmost switch does.
void ToggleKeepGameFocus(HWND window, WindowState* state) {
  const bool wasOn = !TakesActivation(window);
  SetTakesActivation(window, wasOn);
  CheckSwitchItem(window, kKeepGameFocusCommandId, !wasOn);
  if (state != nullptr) state->keepGameFocus.store(!wasOn);
}

// Asks for one WM_MOUSELEAVE when the pointer leaves the window it is over: the content window,
// which covers the client area, or the float window itself when it has none. The content window
// hands the notification on like the other mouse messages.
void TrackPointerLeave(HWND window, WindowState& state) {
  if (state.pointer->leaveTracked) return;
  HWND content = static_cast<HWND>(state.contentWindow.load());
  TRACKMOUSEEVENT request{};
  request.cbSize = sizeof request;
  request.dwFlags = TME_LEAVE;
  request.hwndTrack = content != nullptr ? content : window;
  state.pointer->leaveTracked = TrackMouseEvent(&request) != FALSE;
}

// After the capture ends: the capture may have ended the earlier request, and a new one reports at
// once when the pointer is outside the window by then.
void TrackPointerLeaveAnew(HWND window, WindowState& state) {
  state.pointer->leaveTracked = false;
  TrackPointerLeave(window, state);
}

// A position in client pixels with the client area's size at this moment.
PointerAt ClientPointer(HWND window, float x, float y) {
  RECT client{};
  GetClientRect(window, &client);
  return PointerAt{x, y, static_cast<int>(client.right), static_cast<int>(client.bottom)};
}

// Does what the routing said the window must do with the capture and the leave notification.
void Apply(HWND window, WindowState& state, PointerStep step) {
  switch (step) {
    case PointerStep::Nothing:
      break;
    case PointerStep::TrackLeave:
      TrackPointerLeave(window, state);
      break;
    case PointerStep::TakeCapture:
      SetCapture(window);
      break;
    case PointerStep::ReleaseOwnCapture:
      if (GetCapture() == window) ReleaseCapture();
      break;
    case PointerStep::ReleaseAndTrackLeave:
      ReleaseCapture();
      TrackPointerLeaveAnew(window, state);
      break;
    case PointerStep::TrackLeaveAnew:
      TrackPointerLeaveAnew(window, state);
      break;
  }
}

void OnMouseMove(HWND window, WindowState& state, LPARAM lParam) {
  const PointerAt at =
      ClientPointer(window, static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
  Apply(window, state, RouteMove(state, at));
}

void OnButton(HWND window, WindowState& state, UINT message, LPARAM lParam) {
  const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
  const PointerAt at =
      ClientPointer(window, static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
  Apply(window, state, RouteButton(state, left ? MouseButton::Left : MouseButton::Right, press, at));
}

// Another window took the capture (a system dialog, Alt+Tab, a window-manager drag) or it was
// cancelled: the releases will never come here, so the presses end now.
void OnCaptureChanged(HWND window, WindowState& state, LPARAM newCapture) {
  if (reinterpret_cast<HWND>(newCapture) == window) return;  // taken again by this window
  Apply(window, state, RouteCaptureLoss(state));
}

void OnMouseLeave(WindowState& state) {
  state.pointer->leaveTracked = false;
  RoutePointerAway(state);
}

void OnWheel(HWND window, WindowState& state, WPARAM wParam, LPARAM lParam) {
  const short delta = GET_WHEEL_DELTA_WPARAM(wParam);
  POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
  ScreenToClient(window, &position);
  RouteWheel(state, static_cast<float>(delta) / WHEEL_DELTA,
             ClientPointer(window, static_cast<float>(position.x), static_cast<float>(position.y)));
}

// Every message that needs the window's record, which it takes by reference.
LRESULT BoundWindowProc(HWND window, WindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize(state, lParam);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == kBorderlessCommandId) {
        SetBorderless(window, state, !state.borderless.load());
        return 0;
      }
      if (wParam == kFullScreenCommandId) {
        SetFullScreen(window, state, !state.fullScreen.load());
        return 0;
      }
      if (RefusesSizeMove(state, wParam)) return 0;
      break;
    case WM_NCCALCSIZE:
      if (wParam != FALSE && CalcBorderlessClient(window, state, *reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam))) {
        return 0;
      }
      break;
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcW(window, message, wParam, lParam);
      if (hit != HTCLIENT) return hit;
      return HitTestClient(window, state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    }
    case WM_NCLBUTTONDOWN:
      if (OnGripPress(window, state, wParam, lParam)) return 0;
      break;
    case WM_NCLBUTTONDBLCLK:
      if (OnGripDoubleClick(window, state, wParam, lParam)) return 0;
      break;
    case WM_DISPLAYCHANGE:
      OnDisplayChange(window, state);
      break;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
      return OnPointerMessage(window, state, message, wParam, lParam);
    case WM_DPICHANGED:
      OnDpiChanged(window, state, wParam, lParam);
      OnDisplayChange(window, state);  // the suggested rectangle is not a full-screen window's
      return 0;
    case WM_ENTERSIZEMOVE:
      state.inSizeMove.store(true);
      return 0;
    case WM_EXITSIZEMOVE:
      state.inSizeMove.store(false);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, state, lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      OnButton(window, state, message, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(window, state, wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(window, state, lParam);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave(state);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// First the messages a window answers with or without a record (its creation and end, the two
// switches its own styles keep, activation), then the rest through the record, once it is bound.
LRESULT CALLBACK FloatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* state = BoundState(window);
  switch (message) {
    case WM_CREATE:
      Bind(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_DESTROY:
      OnDestroy(state);
      return 0;
    case WM_CLOSE:
      OnClose(window, state);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == kAlwaysOnTopCommandId) {
        SetAlwaysOnTop(window, state, !AlwaysOnTopNow(window, state));
        return 0;
      }
      if (wParam == kKeepGameFocusCommandId) {
        ToggleKeepGameFocus(window, state);
        return 0;
      }
      break;
    case kSetTopmostMessage:
      SetAlwaysOnTop(window, state, wParam != 0);
      return 0;
    case WM_MOUSEACTIVATE:
    case WM_POINTERACTIVATE:
      // A click or a touch on the map, the overlay or the frame leaves the game's window active,
      // keyboard and all; the child's mouse request comes here through default processing, its
      // touch request forwarded. The two answers are the same number.
      static_assert(MA_NOACTIVATE == PA_NOACTIVATE, "one answer for both");
      if (TakesActivation(window)) break;
      return MA_NOACTIVATE;
    default:
      break;
  }
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return BoundWindowProc(window, *state, message, wParam, lParam);
}

}  // namespace orvik
