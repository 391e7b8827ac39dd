// Controls of the headless overlay backend that native builds link: no renderer, and font files
// that a test points at (none until it does).
#pragma once

namespace orvik::overlay_backend {

// Takes effect at the next InitOverlay. Null or empty: no such font.
void SetFontPaths(const char* uiFontPath, const char* symbolFontPath);

}  // namespace orvik::overlay_backend
