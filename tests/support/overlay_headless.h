// Controls of the headless overlay backend that native builds link: no renderer, font files that a
// test points at (none until it does), and counts of the glyph uploads and layer draws a real
// renderer would make.
#pragma once

#include <string>
#include <vector>

namespace orvik::overlay_backend {

// Take effect at the next InitOverlay. Null or empty: no such font.
void SetFontPaths(const char* uiFontPath, const char* symbolFontPath);
// The fonts searched after the ui font for characters it lacks; none until a test sets some.
void SetOtherFontPaths(std::vector<std::string> paths);
// How often the atlas's texture was uploaded again since the last InitOverlay.
int FontTextureReloads();
// How often the atlas's texture was uploaded at all since the process started.
int FontUploads();
// How often a window's layer was drawn anew, and blended (drawn or kept), since the process started.
int LayerDraws();
int LayerBlends();

}  // namespace orvik::overlay_backend
