// The compass in the window's lower-right corner: shows the map rotation, sets it by dragging and
// resets it by a right-click, telling the game through Command events.
#pragma once

namespace orvik {

struct OverlayMetrics;
struct WindowState;

// The compass's window, by the name the UI library knows it.
inline constexpr const char* kCompassWindow = "##compass_overlay";

// Submits the compass for one UI frame at the window's scale; nothing at all when `height` is the
// least height or less (134 at 96 DPI).
void DrawCompass(WindowState& state, float width, float height, const OverlayMetrics& metrics);

}  // namespace orvik
