// The content window covers the float window's client area at 0,0 and so receives the mouse; it
// hands the mouse messages on to the float window, whose client coordinates are the same.
#include "window_procs.h"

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

}  // namespace

LRESULT CALLBACK ContentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsForwardedMouseMessage(message)) {
    if (HWND parent = GetParent(window)) return SendMessageW(parent, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace orvik
