// The strip along the window's bottom edge: the game's status line, the follow button and the gear
// button with its settings popup. Every choice becomes one Command event for the game.
#pragma once

namespace orvik {

struct OverlayMetrics;
struct WindowState;

// The toolbar's window and its buttons, U+25CE and U+2699; what follows "##" only makes the identity.
inline constexpr const char* kToolbarWindow = "##toolbar";
inline constexpr const char* kFollowLabel = "\xE2\x97\x8E##follow";
inline constexpr const char* kGearLabel = "\xE2\x9A\x99##cfg";

// Submits the toolbar and, while it is open, the settings popup for one UI frame at the window's scale.
void DrawToolbar(WindowState& state, float width, float height, const OverlayMetrics& metrics);
// The "Jump to location" menu of the settings popup, wherever the popup's layout puts it.
void DrawJumpMenu(WindowState& state);
// Whether the toolbar names the hotkey that turns click-through off, in place of the status line:
// for a few seconds after click-through is switched on.
bool ClickThroughHintShowing(const WindowState& state);

}  // namespace orvik
