// The float window's procedure: binding to its record, size, close, the switches, activation, DPI
// changes, the mouse messages (routed to the overlay and the game by pointer_route.h, which also says
// what becomes of the capture and the leave request). Runs only on the window's own thread.
#include <windowsx.h>

#include <optional>

#include "plugin/pointer_route.h"
#include "plugin/remote_input.h"
#include "plugin/render_seam.h"
#include "plugin/window_lifecycle.h"
#include "plugin/window_registry.h"
#include "window/touch_input.h"
#include "window/window_classes.h"
#include "window/window_dpi.h"
#include "window/window_hotkeys.h"
#include "window/window_modes.h"
#include "window/window_placement.h"
#include "window/window_procs.h"
#include "window/window_see_through.h"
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
  StoreClientSize(state, width, height);
}

void OnClose(HWND window, WindowState* state) {
  if (state != nullptr) SaveOnClose(*state, ModePlacementToSave(window, *state));
  DestroyWindow(window);
}

void OnDestroy(HWND window, WindowState* state) {
  ReleaseHotkeys(window);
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
bool KeepsGameFocusNow(HWND window) { return !TakesActivation(window); }

void SetKeepGameFocus(HWND window, WindowState* state, bool on) {
  SetTakesActivation(window, !on);
  CheckSwitchItem(window, kKeepGameFocusCommandId, on);
  if (state != nullptr) state->keepGameFocus.store(on);
}

// Sets a switch as its menu item does; the game's and the hotkeys' requests come here too, and may
// turn click-through on without a hotkey (`fromGame`). False for a command that is no switch.
bool ApplySwitch(HWND window, WindowState* state, WPARAM which, bool on, bool fromGame) {
  if (which == kAlwaysOnTopCommandId) {
    SetAlwaysOnTop(window, state, on);
    return true;
  }
  if (which == kKeepGameFocusCommandId) {
    SetKeepGameFocus(window, state, on);
    return true;
  }
  if (state == nullptr) return false;
  if (which == kBorderlessCommandId) {
    if (state->borderless.load() != on) SetBorderless(window, *state, on);
    return true;
  }
  if (which == kFullScreenCommandId) {
    if (state->fullScreen.load() != on) SetFullScreen(window, *state, on);
    return true;
  }
  if (which == kClickThroughCommandId) {
    SetClickThrough(window, *state, on, fromGame);
    return true;
  }
  if (which == static_cast<WPARAM>(kShownSwitchId)) {
    SetShown(window, *state, on);
    return true;
  }
  return false;
}

// What a system-menu command flips from; nothing for a command that is no switch.
std::optional<bool> SwitchNow(HWND window, const WindowState* state, WPARAM command) {
  if (command == kAlwaysOnTopCommandId) return AlwaysOnTopNow(window, state);
  if (command == kKeepGameFocusCommandId) return KeepsGameFocusNow(window);
  if (state == nullptr) return std::nullopt;
  if (command == kBorderlessCommandId) return state->borderless.load();
  if (command == kFullScreenCommandId) return state->fullScreen.load();
  if (command == kClickThroughCommandId) return state->clickThrough.load();
  return std::nullopt;
}

// While click-through is on the system passes the window over; a mouse message that still comes
// (a capture from before, a message sent by another program) is nobody's.
bool IsMouseInput(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
      return true;
    default:
      return false;
  }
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

// Does what the routing said becomes of the capture and the leave notification.
void Apply(HWND window, WindowState& state, CaptureStep step) {
  switch (step) {
    case CaptureStep::Nothing:
      break;
    case CaptureStep::TrackLeave:
      TrackPointerLeave(window, state);
      break;
    case CaptureStep::TakeCapture:
      SetCapture(window);
      break;
    case CaptureStep::ReleaseOwnCapture:
      if (GetCapture() == window) ReleaseCapture();
      break;
    case CaptureStep::ReleaseAndTrackLeave:
      ReleaseCapture();
      TrackPointerLeaveAnew(window, state);
      break;
    case CaptureStep::TrackLeaveAnew:
      TrackPointerLeaveAnew(window, state);
      break;
  }
}

void OnMouseMove(HWND window, WindowState& state, LPARAM lParam) {
  Registry().hotkeys.pointerLastOver.store(window);  // where the Full Screen hotkey acts
  const PointerAt at =
      ClientPointer(window, static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
  Apply(window, state, RouteMove(state, at));
}

void OnButton(HWND window, WindowState& state, UINT message, LPARAM lParam) {
  const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
  const PointerAt at =
      ClientPointer(window, static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
  if (message == WM_LBUTTONDOWN && EndsTakenOverPress(state)) {
    // The finger became part of a gesture before its press came: the press ends as it begins, and
    // the capture stays as it was.
    RouteButton(state, MouseButton::Left, true, at);
    RouteButton(state, MouseButton::Left, false, at);
    return;
  }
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
  if (state.clickThrough.load() && IsMouseInput(message)) return 0;
  switch (message) {
    case WM_SIZE:
      OnSize(state, lParam);
      OnFullScreenSized(window, state, wParam);
      return 0;
    case WM_SYSCOMMAND:
      if (RefusesSystemCommand(window, state, wParam)) return 0;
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
    case kSetOpacityMessage:
      SetOpacity(window, state, static_cast<int32_t>(wParam));
      return 0;
    case WM_HOTKEY:
      OnHotkey(window, state, wParam);
      return 0;
    case kRemoteInputMessage:
      DrainRemoteInput(state);
      return 0;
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

// First the messages a window answers with or without a record (its creation and end, the switches,
// activation, the hotkeys' claim), then the rest through the record, once it is bound.
LRESULT CALLBACK FloatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* state = BoundState(window);
  switch (message) {
    case WM_CREATE:
      Bind(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_DESTROY:
      OnDestroy(window, state);
      return 0;
    case WM_CLOSE:
      OnClose(window, state);
      return 0;
    case WM_SYSCOMMAND:
      if (const std::optional<bool> now = SwitchNow(window, state, wParam)) {
        ApplySwitch(window, state, wParam, !*now, false);
        return 0;
      }
      break;  // any other command: the record's, below
    case kSetTopmostMessage:
      SetAlwaysOnTop(window, state, wParam != 0);
      return 0;
    case kApplySwitchMessage:
      return ApplySwitch(window, state, wParam, lParam != 0, true) ? 1 : 0;
    case WM_MOUSEACTIVATE:
    case WM_POINTERACTIVATE:
      // A click or a touch on the map, the overlay or the frame leaves the game's window active,
      // keyboard and all; the child's mouse request comes here through default processing, its
      // touch request forwarded. The two answers are the same number.
      static_assert(MA_NOACTIVATE == PA_NOACTIVATE, "one answer for both");
      if (TakesActivation(window) && !(state != nullptr && state->clickThrough.load())) break;
      return MA_NOACTIVATE;
    case kClaimHotkeysMessage:
      ClaimHotkeys(window);
      return 0;
    default:
      break;
  }
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return BoundWindowProc(window, *state, message, wParam, lParam);
}

}  // namespace orvik
