// The float window's switches, listed once: the system menu, the overlay's "Window" menu, the window
// procedure's commands and the record's fields all expand this list.
#pragma once

#include <cstdint>

namespace orvik {

// X(name, command id, label, WindowState field), in menu order. The command id is the system-menu
// item's and the WM_SYSCOMMAND value that flips the switch; the field says whether it is on.
#define ORVIK_WINDOW_SWITCHES(X)                           \
  X(AlwaysOnTop, 9001, "Always on Top", alwaysOnTop)       \
  X(KeepGameFocus, 9002, "Keep Game Focus", keepGameFocus) \
  X(Borderless, 9003, "Borderless", borderless)            \
  X(FullScreen, 9004, "Full Screen", fullScreen)           \
  X(ClickThrough, 9005, "Click Through", clickThrough)

#define ORVIK_SWITCH_ENUMERATOR(name, command, label, field) name = command,
enum class WindowSwitch : uint32_t { ORVIK_WINDOW_SWITCHES(ORVIK_SWITCH_ENUMERATOR) };
#undef ORVIK_SWITCH_ENUMERATOR

// Whether the window is shown or hidden by the Show Map hotkey: a switch the game can set and read
// beside the menu's (ORVIK_SetWindowSwitch), with an id after theirs but no menu item.
inline constexpr int32_t kShownSwitchId = 9006;

}  // namespace orvik
