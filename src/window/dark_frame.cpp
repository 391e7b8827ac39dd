// Dark frame through the desktop window manager, plus two undocumented ordinal exports of
// uxtheme.dll that let the process and the window use dark mode. The library is never loaded here:
// the calls happen only when the process already has it.
#include "window/dark_frame.h"

#include <dwmapi.h>

#include <mutex>

namespace orvik {
namespace {

constexpr DWORD kUseImmersiveDarkMode = 20;    // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD kWindowCornerPreference = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD kCornerRound = 2;              // DWMWCP_ROUND

constexpr WORD kSetPreferredAppModeOrdinal = 135;
constexpr WORD kAllowDarkModeForWindowOrdinal = 133;
constexpr int kAppModeAllowDark = 1;

using SetPreferredAppModeFn = int(WINAPI*)(int mode);
using AllowDarkModeForWindowFn = bool(WINAPI*)(HWND window, bool allow);

// The process-wide preference is set once, by the first window that finds the library loaded.
std::once_flag appModeOnce;

template <typename Fn>
Fn ThemeExport(HMODULE theme, WORD ordinal) {
  FARPROC proc = GetProcAddress(theme, MAKEINTRESOURCEA(ordinal));
  // Through void(*)(), the one function type that converts to every other without a warning.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

void ApplyDarkFrame(HWND floatWindow) {
  const DWORD darkTitleBar = 1;
  DwmSetWindowAttribute(floatWindow, kUseImmersiveDarkMode, &darkTitleBar, sizeof darkTitleBar);
  DwmSetWindowAttribute(floatWindow, kWindowCornerPreference, &kCornerRound, sizeof kCornerRound);

  std::call_once(appModeOnce, [] {
    HMODULE theme = GetModuleHandleW(L"uxtheme.dll");
    if (theme == nullptr) return;
    if (auto setAppMode = ThemeExport<SetPreferredAppModeFn>(theme, kSetPreferredAppModeOrdinal)) {
      setAppMode(kAppModeAllowDark);
    }
  });
  HMODULE theme = GetModuleHandleW(L"uxtheme.dll");
  if (theme == nullptr) return;
  if (auto allowDark = ThemeExport<AllowDarkModeForWindowFn>(theme, kAllowDarkModeForWindowOrdinal)) {
    allowDark(floatWindow, true);
  }
}

}  // namespace orvik
