// The overlay's font, one at each scale a window asks for: the built-in 13-pixel font (at scale 1) with
// what it lacks merged in from system font files (punctuation, the Latin, Greek and Cyrillic alphabets,
// the toolbar's symbols) and, on demand, whatever other characters the game's texts bring, from the
// first of the system fonts that has them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "overlay/font_file.h"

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

  // Notes the characters of the UTF-8 text in [text, end) (up to a NUL) that the atlas lacks, that no
  // earlier text brought and that some file has. A character is looked up once: one that no file has
  // stays the fallback glyph and costs a bit test from then on. Allocates nothing, but the first
  // character the atlas lacks reads the character maps of the files searched for it.
  void Want(const char* text, const char* end);
  // Builds the atlas again with every character and scale wanted so far when some of them were new;
  // true when it did, and the renderer must then upload the atlas's texture again.
  bool RebuildIfWanted();

  // How many times a font file was read, for the maps and for the builds: for tests and figures.
  std::size_t FileReads() const { return fileReads_; }

 private:
  // A file that characters the atlas lacks are looked for in, with its character map once read.
  struct Source {
    std::string path;
    bool mapRead = false;
    CharacterSet characters;  // empty until the map is read, and for a file that cannot be read
  };

  FontFile Load(const std::string& path);
  // The file at sources_[i], with its map noted if this is its first read.
  FontFile LoadSource(std::size_t i);
  const CharacterSet& CharactersOf(std::size_t source);
  bool AnyFileHas(unsigned c);
  void Build();

  ImFontAtlas& atlas_;
  const FontFiles files_;
  std::vector<Source> sources_;      // the ui font, then the others, in the order they are searched
  CharacterSet lookedUp_;            // characters whose answer is known: in the atlas, wanted, or in no file
  CharacterSet wanted_;              // characters some file has that the atlas holds after the next build
  std::vector<float> scales_{1.0f};  // the atlas's fonts, in this order
  std::size_t builtScales_ = 0;      // how many of them the last build made
  bool newlyWanted_ = false;
  std::size_t fileReads_ = 0;
};

}  // namespace orvik
