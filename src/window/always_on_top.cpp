// System-menu item and topmost switching of the float window.
#include "always_on_top.h"

#include "window_classes.h"

namespace orvik {

bool AddAlwaysOnTopItem(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return false;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kAlwaysOnTopCommandId, L"Always on Top");
  return true;
}

void SetTopmost(HWND window, bool on) {
  SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CheckAlwaysOnTopItem(HWND window, bool checked) {
  if (HMENU menu = GetSystemMenu(window, FALSE)) {
    CheckMenuItem(menu, kAlwaysOnTopCommandId, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

bool IsTopmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace orvik
