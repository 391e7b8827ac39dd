// Borderless and full screen for the float window: its styles, where it stands through each switch,
// and the hit test that lets a window without a frame be moved by its toolbar and resized by its edges.
#pragma once

#include <windows.h>

#include "plugin/settings.h"

namespace orvik {

struct WindowState;

// The switches, from the system menu or the overlay. Borderless keeps the client area where it is, at
// the same size; full screen covers the monitor the window stands on, topmost, and comes back to
// where the window stood. Neither activates the window.
void SetBorderless(HWND window, WindowState& state, bool on);
void SetFullScreen(HWND window, WindowState& state, bool on);

// At start, before the window is shown, for a record with the switch on (ApplyStartSwitches): a
// borderless window keeps the outer rectangle it was made with, which is the one it saved; a
// full-screen one covers the monitor the placement rule put it on.
void StartBorderless(HWND window, const WindowState& state);
void StartFullScreen(HWND window, WindowState& state);

// WM_NCCALCSIZE with wParam TRUE: a borderless or full-screen window is all client area.
bool CalcBorderlessClient(HWND window, const WindowState& state, NCCALCSIZE_PARAMS& params);
// WM_NCHITTEST for a point inside the client area: HTCLIENT for the map and the overlay, HTCAPTION
// for the toolbar's grip, the sizing codes for the edges of a borderless window.
LRESULT HitTestClient(HWND window, const WindowState& state, POINT screen);
// WM_NCLBUTTONDOWN and WM_NCLBUTTONDBLCLK on the toolbar's grip; false for every other part, which
// default processing handles.
bool OnGripPress(HWND window, const WindowState& state, WPARAM hit, LPARAM lParam);
bool OnGripDoubleClick(HWND window, WindowState& state, WPARAM hit, LPARAM lParam);
// WM_DISPLAYCHANGE (a monitor came or went) and a DPI change: a full-screen window covers the monitor
// it stands on now.
void OnDisplayChange(HWND window, const WindowState& state);
// WM_SIZE: a full-screen window that comes back from minimised, maximised or not, or is sized by
// anyone else, covers its monitor again. Its system menu's Restore is greyed but while minimised.
void OnFullScreenSized(HWND window, const WindowState& state, WPARAM kind);
// The system commands a full-screen window refuses: a move, a resize, Maximize, and Restore but from
// minimised. Minimize is allowed.
bool RefusesSystemCommand(HWND window, const WindowState& state, WPARAM command);

// What a close saves: the restored rectangle the window comes back to, also while it is full screen.
SavedPlacement ModePlacementToSave(HWND window, const WindowState& state);

}  // namespace orvik
