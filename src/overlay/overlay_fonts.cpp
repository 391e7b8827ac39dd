// Building the overlay's font atlas, and building it again when texts bring characters it lacks or a
// window asks for another size. Each file's character map is read once and kept; the files' bytes are
// dropped after each build, and a new build reads again only the files that give it glyphs.
#include "overlay/overlay_fonts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "imgui.h"
#include "imgui_internal.h"

namespace orvik {
namespace {

// What the built-in font (U+0020 to U+00FF) lacks for European names and game texts: the letters of
// the Latin extensions, Greek and Cyrillic, the dashes, the curly quotes and the ellipsis.
const ImWchar kUiRanges[] = {
    0x0100, 0x017F,  // Latin Extended-A: Ł ő ž …
    0x0180, 0x024F,  // Latin Extended-B: ș ț ǎ …
    0x0370, 0x03FF,  // Greek
    0x0400, 0x04FF,  // Cyrillic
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

// The atlas cuts sizes to whole pixels; the nearest one keeps a scaled font nearest its proportion.
float Pixels(float pixelsAtScaleOne, float scale) { return std::round(pixelsAtScaleOne * scale); }

// Control characters draw nothing; the replacement character stands for undecodable text and must
// stay the library's fallback glyph, which the font would otherwise switch to.
bool NeverWanted(unsigned c) { return c < 0x20 || c == IM_UNICODE_CODEPOINT_INVALID; }

// Takes out of `missing` the characters a file has, as a glyph-range table (empty when none).
std::vector<ImWchar> TakeFrom(const CharacterSet& has, std::vector<ImWchar>& missing) {
  std::vector<ImWchar> ranges;
  std::size_t kept = 0;
  for (const ImWchar c : missing) {
    if (!has[c]) {
      missing[kept++] = c;
    } else if (!ranges.empty() && ranges.back() + 1 == c) {
      ranges.back() = c;
    } else {
      ranges.insert(ranges.end(), {c, c});
    }
  }
  missing.resize(kept);
  if (!ranges.empty()) ranges.push_back(0);
  return ranges;
}

}  // namespace

OverlayFonts::OverlayFonts(ImFontAtlas& atlas, FontFiles files) : atlas_(atlas), files_(std::move(files)) {
  sources_.push_back({files_.ui});
  for (const std::string& path : files_.others) sources_.push_back({path});
  Build();
}

ImFont* OverlayFonts::FontAt(float scale) const {
  for (std::size_t i = 0; i < builtScales_; ++i) {
    if (scales_[i] == scale) return atlas_.Fonts[static_cast<int>(i)];
  }
  return nullptr;
}

void OverlayFonts::WantScale(float scale) {
  if (!(scale > 0.0f) || std::find(scales_.begin(), scales_.end(), scale) != scales_.end()) return;
  scales_.push_back(scale);
  newlyWanted_ = true;
}

void OverlayFonts::Want(const char* text, const char* end) {
  const ImFont* font = FontAt(1.0f);
  while (text < end && *text != '\0') {
    unsigned c = 0;
    text += ImTextCharFromUtf8(&c, text, end);
    if (NeverWanted(c) || c >= lookedUp_.size() || lookedUp_[c]) continue;
    // Every build keeps what the atlas holds now, so the answer holds for good.
    lookedUp_.set(c);
    if (font != nullptr && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
    if (!AnyFileHas(c)) continue;
    wanted_.set(c);
    newlyWanted_ = true;
  }
}

FontFile OverlayFonts::Load(const std::string& path) {
  if (!path.empty()) ++fileReads_;
  return FontFile::Load(path);
}

FontFile OverlayFonts::LoadSource(std::size_t i) {
  FontFile file = Load(sources_[i].path);
  // A file that cannot be read or parsed has no characters, and is not tried again for its map.
  if (!sources_[i].mapRead) {
    sources_[i].characters = file.Characters();
    sources_[i].mapRead = true;
  }
  return file;
}

const CharacterSet& OverlayFonts::CharactersOf(std::size_t i) {
  if (!sources_[i].mapRead) LoadSource(i);  // the file's bytes go at once; the map stays
  return sources_[i].characters;
}

bool OverlayFonts::AnyFileHas(unsigned c) {
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    if (CharactersOf(i)[c]) return true;
  }
  return false;
}

bool OverlayFonts::RebuildIfWanted() {
  if (!newlyWanted_) return false;
  Build();
  return true;
}

void OverlayFonts::Build() {
  newlyWanted_ = false;
  atlas_.Clear();

  // Which file gives what: the alphabets and whatever else it has from the UI font, the rest from the
  // first other file that has it. The files and the tables live until the atlas is built below.
  std::vector<ImWchar> missing;
  for (std::size_t c = 0; c < wanted_.size(); ++c) {
    if (wanted_[c]) missing.push_back(static_cast<ImWchar>(c));
  }
  // A file is read only when it gives glyphs, its map (read once) says which.
  const FontFile ui = LoadSource(0);
  std::vector<ImWchar> uiRanges(std::begin(kUiRanges), std::end(kUiRanges) - 1);
  // A UI font gone since its map was read leaves its characters to the other files.
  const std::vector<ImWchar> fromUi = ui ? TakeFrom(sources_[0].characters, missing) : std::vector<ImWchar>();
  uiRanges.insert(uiRanges.end(), fromUi.begin(), fromUi.end());
  if (fromUi.empty()) uiRanges.push_back(0);
  const FontFile symbol = Load(files_.symbol);
  std::vector<FontFile> others;
  std::vector<std::vector<ImWchar>> otherRanges;
  for (std::size_t i = 1; i < sources_.size() && !missing.empty(); ++i) {
    FontFile other;
    if (!sources_[i].mapRead) other = LoadSource(i);
    std::vector<ImWchar> rest = missing;
    std::vector<ImWchar> ranges = TakeFrom(sources_[i].characters, rest);
    if (ranges.empty()) continue;
    if (!other) other = Load(sources_[i].path);
    // A file gone since its map was read leaves its characters to the files after it.
    if (!other) continue;
    missing.swap(rest);
    others.push_back(std::move(other));
    otherRanges.push_back(std::move(ranges));
  }

  // One font per scale, each merged from the same files at its own size.
  for (const float scale : scales_) {
    const float uiPixels = Pixels(kUiFontPixels, scale);
    // As the library sets up its built-in font when given no configuration: a pixel font, unblurred.
    ImFontConfig builtIn;
    builtIn.SizePixels = uiPixels;
    builtIn.OversampleH = builtIn.OversampleV = 1;
    builtIn.PixelSnapH = true;
    atlas_.AddFontDefault(&builtIn);
    ui.MergeInto(atlas_, uiPixels, uiRanges.data());
    ImFontConfig symbolConfig;
    symbolConfig.GlyphMinAdvanceX = Pixels(kSymbolMinAdvance, scale);
    symbol.MergeInto(atlas_, Pixels(kSymbolFontPixels, scale), kSymbolRanges, symbolConfig);
    for (std::size_t i = 0; i < others.size(); ++i) others[i].MergeInto(atlas_, uiPixels, otherRanges[i].data());
  }
  builtScales_ = scales_.size();

  atlas_.Build();
  atlas_.ClearInputData();
}

}  // namespace orvik
