// The two window classes of the window host, their names, and the messages and ids that belong to
// the float window's outside interface.
#pragma once

#include <windows.h>

#include "window_switch_list.h"

namespace orvik {

inline constexpr wchar_t kFloatWindowClassName[] = L"Orvik_FloatWindow";
inline constexpr wchar_t kContentWindowClassName[] = L"Orvik_Content";

// The system-menu items "Always on Top", "Keep Game Focus", "Borderless" and "Full Screen".
constexpr UINT kAlwaysOnTopCommandId = static_cast<UINT>(WindowSwitch::AlwaysOnTop);
constexpr UINT kKeepGameFocusCommandId = static_cast<UINT>(WindowSwitch::KeepGameFocus);
constexpr UINT kBorderlessCommandId = static_cast<UINT>(WindowSwitch::Borderless);
constexpr UINT kFullScreenCommandId = static_cast<UINT>(WindowSwitch::FullScreen);
static_assert(kAlwaysOnTopCommandId == 9001 && kKeepGameFocusCommandId == 9002, "the system-menu ids are fixed");
// Switches always-on-top from outside: wParam nonzero on, zero off.
constexpr UINT kSetTopmostMessage = WM_APP + 1;
// Remote input waits in the record's inbox (remote_input.h): the window thread routes it now.
constexpr UINT kRemoteInputMessage = WM_APP + 2;

// Registers "Orvik_Content" the first time it is asked; the result is not reported.
void RegisterContentWindowClassOnce();

}  // namespace orvik
