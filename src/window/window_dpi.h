// The float window's DPI, which the overlay scales itself by, and its move to a monitor of another
// DPI. A process that is not DPI aware sees 96 throughout, so nothing changes for it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orvik {

struct WindowState;

// GetDpiForWindow, or 96 where the system has no per-window DPI (before Windows 10 version 1607).
int32_t WindowDpi(HWND window);

// WM_DPICHANGED: the overlay takes the new DPI from its next frame on, and the window the rectangle
// the system suggests for it at that DPI.
void OnDpiChanged(HWND window, WindowState& state, WPARAM wParam, LPARAM lParam);

}  // namespace orvik
