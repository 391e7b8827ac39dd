// The content window covers the float window's client area at 0,0 and so receives the mouse; it
// hands the mouse messages on to the float window, whose client coordinates are the same.
#include "window/touch_input.h"
#include "window/window_procs.h"

namespace orvik {
namespace {

bool IsForwardedMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:  // asked for by the float window on this window's behalf
      return true;
    default:
      return false;
  }
}

// Touch and its activation are the float window's to decide, as the mouse is.
bool IsForwardedPointerMessage(UINT message) { return IsPointerMessage(message) || message == WM_POINTERACTIVATE; }

// Where the float window's hit test names another part than its client area (the toolbar's grip, the
// edges of a borderless window), the point goes through this window to it.
LRESULT HitTestThrough(HWND window, LPARAM lParam) {
  HWND parent = GetParent(window);
  if (parent == nullptr || SendMessageW(parent, WM_NCHITTEST, 0, lParam) == HTCLIENT) return HTCLIENT;
  return HTTRANSPARENT;
}

}  // namespace

LRESULT CALLBACK ContentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return HitTestThrough(window, lParam);
  if (IsForwardedMouseMessage(message) || IsForwardedPointerMessage(message)) {
    if (HWND parent = GetParent(window)) return SendMessageW(parent, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace orvik
