// The overlay's one font: the built-in 13-pixel font, with the punctuation and the two toolbar
// symbols it lacks merged in from system font files.
#pragma once

struct ImFontAtlas;

namespace orvik {

// Adds the fonts to the atlas and builds it. A path that is null or names no readable file adds
// nothing; those characters then draw as the fallback glyph.
void LoadOverlayFonts(ImFontAtlas& atlas, const char* uiFontPath, const char* symbolFontPath);

}  // namespace orvik
