// The window procedures of the float window and of its content child, and what the window thread
// hands the float window at creation.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orvik {

struct WindowState;

// The creation parameter of a float window. `heldState` is the record that the creating thread keeps
// alive for as long as it runs; the window binds to it only when the registry still maps `windowId`
// to that same record, so the address it keeps can never outlive its record.
struct FloatWindowCreation {
  int32_t windowId = 0;
  const WindowState* heldState = nullptr;
};

LRESULT CALLBACK FloatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ContentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orvik
