// The overlay's font, one at each scale a window asks for: the built-in 13-pixel font (at scale 1) with
// what it lacks merged in from system font files (punctuation, the Latin, Greek and Cyrillic alphabets,
// the toolbar's symbols) and, on demand, whatever other characters the game's texts bring, from the
// first of the system fonts that has them.
#pragma once

#include <bitset>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace orvik {

// The files the font is merged from. An empty path, or one that names no readable font, adds nothing.
struct FontFiles {
  std::string ui;                   // punctuation and the alphabets; searched first for any other character
  std::string symbol;               // the toolbar's gear and bullseye
  std::vector<std::string> others;  // searched in this order for what the ui font lacks
};

// Builds the atlas and builds it again when texts bring characters it lacks or a window asks for a
// size it lacks. Used only between UI frames, on the thread that runs them (the atlas may not change
// while a frame is open).
class OverlayFonts {
 public:
  // Builds the atlas at once, with the font at scale 1 (13 pixels) as its first.
  OverlayFonts(ImFontAtlas& atlas, FontFiles files);

  // The font at `scale` (1 at 96 DPI), with every character the atlas holds, all built at that size;
  // null until a build has made it. A build replaces every font, so ask again after one.
  ImFont* FontAt(float scale) const;
  // Asks the next build for the font at `scale` when the atlas lacks it. Allocates nothing when it
  // has it.
  void WantScale(float scale);

  // Notes the characters of the UTF-8 text in [text, end) (up to a NUL) that the atlas lacks and that
  // no earlier text brought. Allocates nothing.
  void Want(const char* text, const char* end);
  // Builds the atlas again with every character and scale wanted so far when some of them were new;
  // true when it did, and the renderer must then upload the atlas's texture again. A wanted character
  // that no file has stays the fallback glyph and asks for no further build.
  bool RebuildIfWanted();

 private:
  void Build();

  ImFontAtlas& atlas_;
  const FontFiles files_;
  std::bitset<0x10000> wanted_;      // the atlas holds 16-bit characters
  std::vector<float> scales_{1.0f};  // the atlas's fonts, in this order
  std::size_t builtScales_ = 0;      // how many of them the last build made
  bool newlyWanted_ = false;
};

}  // namespace orvik
