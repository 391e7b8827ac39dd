// Borderless and full screen on the system's side. The rules (full_screen.h, window_grip.h) are
// portable; this file changes styles, asks where the monitors are and answers the hit test.
#include "window/window_modes.h"

#include <windowsx.h>

#include "plugin/full_screen.h"
#include "plugin/window_grip.h"
#include "plugin/window_state.h"
#include "window/window_classes.h"
#include "window/window_dpi.h"
#include "window/window_placement.h"
#include "window/window_switches.h"

namespace orvik {
namespace {

constexpr LONG_PTR kFrameStyles = WS_CAPTION | WS_THICKFRAME;

ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

ScreenRect OuterRectOf(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  return FromRect(outer);
}

// The style for the window's mode: a caption and borders, only the (invisible) sizing frame that lets
// the system resize it, or nothing at all. Full screen cannot be maximised, so that the system itself
// greys Maximize and keyboard snapping passes it by. Everything else, maximised included, stays.
LONG_PTR StyleFor(LONG_PTR style, bool borderless, bool fullScreen) {
  style &= ~kFrameStyles;
  if (fullScreen) return style & ~LONG_PTR{WS_MAXIMIZEBOX};
  return style | WS_MAXIMIZEBOX | (borderless ? WS_THICKFRAME : kFrameStyles);
}

void SetStyle(HWND window, const WindowState& state) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, StyleFor(style, state.borderless.load(), state.fullScreen.load()));
}

void SetMaximizedStyle(HWND window, bool maximized) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, maximized ? (style | WS_MAXIMIZE) : (style & ~LONG_PTR{WS_MAXIMIZE}));
}

constexpr UINT kQuietMove = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_FRAMECHANGED;

void MoveTo(HWND window, HWND insertAfter, const ScreenRect& rect, UINT flags) {
  SetWindowPos(window, insertAfter, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
}

RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// Looked up by name, as GetDpiForWindow is: older systems have only the system DPI's frame.
AdjustWindowRectExForDpiFunction LookUpAdjustForDpi() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<AdjustWindowRectExForDpiFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
}

// The outer rectangle around `rect` for a style, at the window's own DPI.
void AdjustAround(HWND window, RECT& rect, DWORD style) {
  static const AdjustWindowRectExForDpiFunction adjustForDpi = LookUpAdjustForDpi();
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  if (adjustForDpi != nullptr) {
    adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(WindowDpi(window)));
  } else {
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
}

// A maximised window's sizing frame lies beyond its monitor's work area, as with a frame; a
// borderless one keeps it out of its client area so that the map still fits the work area.
RECT MaximisedOverhang(HWND window) {
  RECT frame{0, 0, 0, 0};
  AdjustAround(window, frame, WS_THICKFRAME);
  return frame;
}

// Greys the system menu's Restore for good while `hold`, or gives it back.
void HoldRestoreItem(HWND window, bool hold) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  MENUITEMINFOW item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_ID | MIIM_STATE;
  item.wID = hold ? kHeldRestoreCommandId : SC_RESTORE;
  item.fState = hold ? MFS_GRAYED : MFS_ENABLED;
  SetMenuItemInfoW(menu, hold ? SC_RESTORE : kHeldRestoreCommandId, FALSE, &item);  // nothing when already so
}

// The restored rectangle of a minimised or maximised window after a switch of borderless: what the
// switch would leave a restored window, so that the map keeps its place and size once it is restored.
ScreenRect RestoredAcrossBorderless(HWND window, ScreenRect restored, bool borderless) {
  RECT frame{0, 0, 0, 0};
  AdjustAround(window, frame, static_cast<DWORD>(StyleFor(GetWindowLongPtrW(window, GWL_STYLE), false, false)));
  const int32_t sign = borderless ? -1 : 1;  // the frame comes off, or goes back round
  restored.left += sign * frame.left;
  restored.top += sign * frame.top;
  restored.right += sign * frame.right;
  restored.bottom += sign * frame.bottom;
  return restored;
}

bool InClient(HWND window, LPARAM lParam) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(window, &point);
  RECT client{};
  GetClientRect(window, &client);
  return PtInRect(&client, point) != FALSE;
}

void EnterFullScreen(HWND window, WindowState& state) {
  if (IsIconic(window)) ShowWindow(window, SW_SHOWNOACTIVATE);  // from its button in the taskbar
  SystemMonitors monitors;
  FullScreenReturn entry;
  entry.outer = OuterRectOf(window);
  entry.work = monitors.Nearest(entry.outer).work;
  entry.saved = PlacementToSave(window);
  *state.fullScreenReturn = entry;
  state.fullScreen.store(true);
  SetStyle(window, state);
  HoldRestoreItem(window, true);
  // Topmost, so that it covers the taskbar of its monitor too.
  MoveTo(window, HWND_TOPMOST, FullScreenArea(entry.outer, monitors), kQuietMove & ~SWP_NOZORDER);
}

// Back to what the record says, whatever happened meanwhile: maximised or restored as it entered, with
// its restored rectangle. A minimised window stays minimised and comes back so when it is restored.
void LeaveFullScreen(HWND window, WindowState& state) {
  const FullScreenReturn& entry = *state.fullScreenReturn;
  const bool minimised = IsIconic(window) != FALSE;
  // A minimised window stands at no monitor; its restored rectangle is the full-screen one.
  const ScreenRect covered = minimised ? PlacementToSave(window).restored : OuterRectOf(window);
  SystemMonitors monitors;
  FrameMetrics frame = OverlappedFrame();
  frame.borderless = state.borderless.load();  // the frame it leaves with
  const ScreenRect back = ReturnFromFullScreen(entry, covered, frame, monitors);
  const ScreenRect restored = RestoredAfterFullScreen(entry, covered, frame, monitors);
  const bool maximized = entry.saved.maximized;
  state.fullScreen.store(false);
  SetStyle(window, state);
  HoldRestoreItem(window, false);
  if (!minimised) SetMaximizedStyle(window, maximized);
  if (minimised || maximized) KeepRestoredPlacement(window, restored, maximized);
  HWND order = state.alwaysOnTop.load() ? HWND_TOPMOST : HWND_NOTOPMOST;
  if (minimised) {
    SetWindowPos(window, order, 0, 0, 0, 0, (kQuietMove & ~SWP_NOZORDER) | SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  MoveTo(window, order, back, kQuietMove & ~SWP_NOZORDER);
}

}  // namespace

void SetBorderless(HWND window, WindowState& state, bool on) {
  const bool was = state.borderless.exchange(on);
  CheckSwitchItem(window, kBorderlessCommandId, on);
  // A full-screen window has no frame either way: the switch shows when it leaves.
  if (was == on || state.fullScreen.load()) return;
  if (IsIconic(window) || IsZoomed(window)) {
    const SavedPlacement placement = PlacementToSave(window);
    SetStyle(window, state);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kQuietMove | SWP_NOMOVE | SWP_NOSIZE);
    KeepRestoredPlacement(window, RestoredAcrossBorderless(window, placement.restored, on), placement.maximized);
    return;
  }
  const RECT client = ClientOnScreen(window);
  SetStyle(window, state);
  RECT outer = client;
  if (!on) AdjustAround(window, outer, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)));
  MoveTo(window, nullptr, FromRect(outer), kQuietMove);
}

void SetFullScreen(HWND window, WindowState& state, bool on) {
  CheckSwitchItem(window, kFullScreenCommandId, on);
  if (on == state.fullScreen.load()) return;
  if (on) {
    EnterFullScreen(window, state);
  } else {
    LeaveFullScreen(window, state);
  }
}

void StartBorderless(HWND window, const WindowState& state) {
  SetStyle(window, state);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, kQuietMove | SWP_NOMOVE | SWP_NOSIZE);
}

// Entered as the switch enters it, from the window as it was made: where the placement rule put it,
// so on the saved place's monitor or the nearest one.
void StartFullScreen(HWND window, WindowState& state) {
  state.fullScreen.store(false);
  EnterFullScreen(window, state);
}

bool CalcBorderlessClient(HWND window, const WindowState& state, NCCALCSIZE_PARAMS& params) {
  if (state.fullScreen.load()) return true;
  if (!state.borderless.load()) return false;
  if (IsZoomed(window)) {
    const RECT overhang = MaximisedOverhang(window);
    RECT& client = params.rgrc[0];
    client.left -= overhang.left;
    client.top -= overhang.top;
    client.right -= overhang.right;
    client.bottom -= overhang.bottom;
  }
  return true;
}

LRESULT HitTestClient(HWND window, const WindowState& state, POINT screen) {
  POINT point = screen;
  ScreenToClient(window, &point);
  RECT client{};
  GetClientRect(window, &client);
  const bool resizable = state.borderless.load() && !state.fullScreen.load() && !IsZoomed(window);
  const int32_t edge = resizable ? ResizeEdgePixels(WindowDpi(window)) : 0;
  switch (PartAt(point.x, point.y, client.right, client.bottom, edge, UnpackClientBox(state.toolbarGrip.load()))) {
    case WindowPart::Map:
      return HTCLIENT;
    case WindowPart::Grip:
      return HTCAPTION;
    case WindowPart::Left:
      return HTLEFT;
    case WindowPart::Right:
      return HTRIGHT;
    case WindowPart::Top:
      return HTTOP;
    case WindowPart::Bottom:
      return HTBOTTOM;
    case WindowPart::TopLeft:
      return HTTOPLEFT;
    case WindowPart::TopRight:
      return HTTOPRIGHT;
    case WindowPart::BottomLeft:
      return HTBOTTOMLEFT;
    case WindowPart::BottomRight:
      return HTBOTTOMRIGHT;
  }
  return HTCLIENT;
}

bool OnGripPress(HWND window, const WindowState& state, WPARAM hit, LPARAM lParam) {
  if (hit != HTCAPTION || !InClient(window, lParam)) return false;
  if (state.fullScreen.load()) return true;  // nothing to move; a second click may still come
  // A click already over starts no move: a move loop would wait for a release that has happened,
  // and take the double click's second press for it.
  if ((GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) == 0) return true;
  if (TakesActivation(window)) {
    DefWindowProcW(window, WM_NCLBUTTONDOWN, hit, lParam);  // activates it, then moves it
  } else {
    // What default processing does after activating the window: the system's own move loop.
    DefWindowProcW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
  }
  return true;
}

bool OnGripDoubleClick(HWND window, WindowState& state, WPARAM hit, LPARAM lParam) {
  if (hit != HTCAPTION || !InClient(window, lParam)) return false;
  SetFullScreen(window, state, !state.fullScreen.load());
  return true;
}

void OnDisplayChange(HWND window, const WindowState& state) {
  if (!state.fullScreen.load()) return;
  SystemMonitors monitors;
  MoveTo(window, HWND_TOPMOST, FullScreenArea(OuterRectOf(window), monitors), kQuietMove & ~SWP_NOZORDER);
}

void OnFullScreenSized(HWND window, const WindowState& state, WPARAM kind) {
  if (!state.fullScreen.load()) return;
  // Minimised, Restore brings it back (full screen); otherwise there is nothing to restore.
  HoldRestoreItem(window, kind != SIZE_MINIMIZED);
  if (kind == SIZE_MINIMIZED) return;
  SystemMonitors monitors;
  const ScreenRect area = FullScreenArea(OuterRectOf(window), monitors);
  const ScreenRect now = OuterRectOf(window);
  if (now.left == area.left && now.top == area.top && now.right == area.right && now.bottom == area.bottom) return;
  MoveTo(window, HWND_TOPMOST, area, kQuietMove & ~SWP_NOZORDER);
}

bool RefusesSystemCommand(HWND window, const WindowState& state, WPARAM command) {
  if (!state.fullScreen.load()) return false;
  switch (command & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE:
    case SC_MAXIMIZE:
      return true;
    case SC_RESTORE:  // from minimised it comes back full screen; otherwise there is nothing to restore
      return IsIconic(window) == FALSE;
    default:
      return false;
  }
}

SavedPlacement ModePlacementToSave(HWND window, const WindowState& state) {
  return state.fullScreen.load() ? state.fullScreenReturn->saved : PlacementToSave(window);
}

}  // namespace orvik
