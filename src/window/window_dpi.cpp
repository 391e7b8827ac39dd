// The float window's DPI, looked up by name so that the plugin still loads on systems older than the
// call, and the handling of its change.
#include "window/window_dpi.h"

#include "plugin/unscaled_dpi.h"
#include "plugin/window_state.h"

namespace orvik {
namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

GetDpiForWindowFunction LookUpGetDpiForWindow() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")));
}

}  // namespace

int32_t WindowDpi(HWND window) {
  // Looked up once; user32 stays loaded as long as the process has windows.
  static const GetDpiForWindowFunction getDpiForWindow = LookUpGetDpiForWindow();
  const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? static_cast<int32_t>(dpi) : kUnscaledDpi;
}

void OnDpiChanged(HWND window, WindowState& state, WPARAM wParam, LPARAM lParam) {
  // Stored first: the frames at the new size that the move brings are laid out at the new scale.
  const int32_t dpi = HIWORD(wParam);
  state.dpi.store(dpi != 0 ? dpi : kUnscaledDpi);
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  if (suggested == nullptr) return;
  SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace orvik
