// The two window classes of the window host, their names, and the messages and ids that belong to
// the float window's outside interface.
#pragma once

#include <windows.h>

namespace orvik {

inline constexpr wchar_t kFloatWindowClassName[] = L"Orvik_FloatWindow";
inline constexpr wchar_t kContentWindowClassName[] = L"Orvik_Content";

// The system-menu items "Always on Top" and "Keep Game Focus".
constexpr UINT kAlwaysOnTopCommandId = 9001;
constexpr UINT kKeepGameFocusCommandId = 9002;
// Switches always-on-top from outside: wParam nonzero on, zero off.
constexpr UINT kSetTopmostMessage = WM_APP + 1;

// Registers "Orvik_Content" the first time it is asked; the result is not reported.
void RegisterContentWindowClassOnce();

}  // namespace orvik
