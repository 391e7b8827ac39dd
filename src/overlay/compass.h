// The compass in the window's lower-right corner: shows the map rotation, sets it by dragging and
// resets it by a right-click, telling the game through Command events.
#pragma once

namespace orvik {

struct WindowState;

// Submits the compass for one UI frame; nothing at all when `height` is 134 or less.
void DrawCompass(WindowState& state, float width, float height);

}  // namespace orvik
