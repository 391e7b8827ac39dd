// The layered and transparent styles of the float window. A layered window with WS_EX_TRANSPARENT is
// passed over by the system's hit test, child windows included, so every mouse action reaches the
// window beneath; the window procedure also drops any mouse message that still arrives meanwhile.
#include "window/window_see_through.h"

#include "plugin/see_through.h"
#include "plugin/window_registry.h"
#include "window/window_classes.h"
#include "window/window_switches.h"

namespace orvik {
namespace {

void SetExtendedStyle(HWND window, LONG_PTR wanted) {
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) == wanted) return;
  SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ShowHintNow(WindowState& state) { state.clickThroughHintUntilMs.store(HintClockMs() + kClickThroughHintMs); }

}  // namespace

void ApplySeeThrough(HWND window, const WindowState& state) {
  const int32_t opacity = state.opacity.load();
  const bool clickThrough = state.clickThrough.load();
  LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_LAYERED | WS_EX_TRANSPARENT};
  if (NeedsLayering(opacity, clickThrough)) style |= WS_EX_LAYERED;
  if (clickThrough) style |= WS_EX_TRANSPARENT;
  SetExtendedStyle(window, style);
  // A layered window shows nothing until its attributes are set.
  if ((style & WS_EX_LAYERED) != 0) SetLayeredWindowAttributes(window, 0, LayeredAlpha(opacity), LWA_ALPHA);
}

void SetOpacity(HWND window, WindowState& state, int32_t percent) {
  state.opacity.store(UsableOpacity(percent));
  ApplySeeThrough(window, state);
}

void SetClickThrough(HWND window, WindowState& state, bool on, bool fromGame) {
  if (on && !fromGame && !Registry().hotkeys.IsRegistered(HotkeyAction::ClickThrough)) return;
  const bool was = state.clickThrough.exchange(on);
  if (on && !was) {
    ShowHintNow(state);
    // A press in progress ends here: its release will go to the window beneath.
    if (GetCapture() == window) ReleaseCapture();
  }
  ApplySeeThrough(window, state);
  CheckSwitchItem(window, kClickThroughCommandId, on);
}

void SetShown(HWND window, WindowState& state, bool on) {
  state.shown.store(on);
  ShowWindow(window, on ? SW_SHOWNA : SW_HIDE);
}

bool StartSeeThrough(HWND window, WindowState& state) {
  if (state.clickThrough.load() && !Registry().hotkeys.IsRegistered(HotkeyAction::ClickThrough)) {
    state.clickThrough.store(false);
  }
  const bool clickThrough = state.clickThrough.load();
  if (clickThrough) ShowHintNow(state);
  ApplySeeThrough(window, state);
  return clickThrough;
}

}  // namespace orvik
