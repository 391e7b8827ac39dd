// The float window's dark title bar and round corners, and the theme library's dark-mode opt-ins.
#pragma once

#include <windows.h>

namespace orvik {

// Every step is best effort: a missing attribute, library or export is skipped without notice.
void ApplyDarkFrame(HWND floatWindow);

}  // namespace orvik
