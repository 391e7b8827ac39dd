// Building the overlay's font atlas. The glyph-range tables stay referenced by the atlas after the
// build, so they have static storage.
#include "overlay_fonts.h"

#include "imgui.h"
#include "imgui_internal.h"

namespace orvik {
namespace {

// En and em dash, the curly quotes and the ellipsis: common in game texts, absent from the
// built-in font, which covers only U+0020 to U+00FF.
const ImWchar kPunctuationRanges[] = {
    0x2013, 0x2014,  // – —
    0x2018, 0x201D,  // ‘ ’ ‚ ‛ “ ”
    0x2026, 0x2026,  // …
    0,
};

// The gear and the bullseye, the labels of the toolbar's two buttons.
const ImWchar kSymbolRanges[] = {
    0x2699, 0x2699,  // ⚙
    0x25CE, 0x25CE,  // ◎
    0,
};

constexpr float kUiFontPixels = 13.0f;
constexpr float kSymbolFontPixels = 14.0f;
constexpr float kSymbolMinAdvance = 13.0f;

// The atlas treats a file it cannot open as a programming error (an assertion in checked builds),
// so a missing system font is looked for first.
bool Readable(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  ImFileHandle file = ImFileOpen(path, "rb");
  if (file == nullptr) return false;
  ImFileClose(file);
  return true;
}

}  // namespace

void LoadOverlayFonts(ImFontAtlas& atlas, const char* uiFontPath, const char* symbolFontPath) {
  atlas.AddFontDefault();
  if (Readable(uiFontPath)) {
    ImFontConfig config;
    config.MergeMode = true;
    atlas.AddFontFromFileTTF(uiFontPath, kUiFontPixels, &config, kPunctuationRanges);
  }
  if (Readable(symbolFontPath)) {
    ImFontConfig config;
    config.MergeMode = true;
    config.GlyphMinAdvanceX = kSymbolMinAdvance;
    atlas.AddFontFromFileTTF(symbolFontPath, kSymbolFontPixels, &config, kSymbolRanges);
  }
  atlas.Build();
}

}  // namespace orvik
