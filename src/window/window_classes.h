// The two window classes of the window host, their names, and the messages and ids that belong to
// the float window's outside interface.
#pragma once

#include <windows.h>

#include "plugin/window_switch_list.h"

namespace orvik {

inline constexpr wchar_t kFloatWindowClassName[] = L"Orvik_FloatWindow";
inline constexpr wchar_t kContentWindowClassName[] = L"Orvik_Content";

// The system-menu items "Always on Top", "Keep Game Focus", "Borderless", "Full Screen" and "Click Through".
constexpr UINT kAlwaysOnTopCommandId = static_cast<UINT>(WindowSwitch::AlwaysOnTop);
constexpr UINT kKeepGameFocusCommandId = static_cast<UINT>(WindowSwitch::KeepGameFocus);
constexpr UINT kBorderlessCommandId = static_cast<UINT>(WindowSwitch::Borderless);
constexpr UINT kFullScreenCommandId = static_cast<UINT>(WindowSwitch::FullScreen);
// The system menu's Restore while the window is full screen: an id the system does not know, so that
// it cannot enable the item again whenever the menu opens (it would for a maximised window).
constexpr UINT kHeldRestoreCommandId = 9100;
constexpr UINT kClickThroughCommandId = static_cast<UINT>(WindowSwitch::ClickThrough);
static_assert(kAlwaysOnTopCommandId == 9001 && kKeepGameFocusCommandId == 9002, "the system-menu ids are fixed");
// Switches always-on-top from outside: wParam nonzero on, zero off.
constexpr UINT kSetTopmostMessage = WM_APP + 1;
// Applies a switch (wParam: its command or kShownSwitchId; lParam nonzero on) as the game or a
// hotkey asks, which may turn click-through on without the menu's condition; answers 1 when applied.
constexpr UINT kApplySwitchMessage = WM_APP + 2;
// Sets the opacity: wParam the percent.
constexpr UINT kSetOpacityMessage = WM_APP + 3;
// Takes the process's hotkeys, which the window that held them let go.
constexpr UINT kClaimHotkeysMessage = WM_APP + 4;
// Remote input waits in the record's inbox (remote_input.h): the window thread routes it now.
constexpr UINT kRemoteInputMessage = WM_APP + 5;

// Registers "Orvik_Content" the first time it is asked; the result is not reported.
void RegisterContentWindowClassOnce();

}  // namespace orvik
