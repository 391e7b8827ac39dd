// Asks the lab's agent (served by tools/wine-session) for a screenshot of part of the X screen, so
// that tools/demo can leave a picture of the running game.
#pragma once

#include <windows.h>

namespace orvik::demo {

// True when the program runs under tools/wine-session.
bool LabAgentPresent();
// The agent writes the screen's pixels inside `area` to shot.ppm in its folder. False without an
// agent or when no answer came.
bool RequestLabScreenshot(RECT area);

}  // namespace orvik::demo
