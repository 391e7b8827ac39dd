// Reading and checking a font file with the TrueType reader the UI library ships. The library keeps its
// own copy of the reader private, so this file compiles one of its own.
#include "overlay/font_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "imgui_internal.h"
#include "plugin/diagnostics.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "imstb_truetype.h"

namespace orvik {
namespace {

// The atlas rejects anything smaller as a caller's mistake (an assertion in checked builds).
constexpr size_t kLeastFontBytes = 101;

}  // namespace

struct FontFile::Info {
  stbtt_fontinfo font{};
};

FontFile::FontFile() = default;
FontFile::FontFile(FontFile&&) noexcept = default;
FontFile& FontFile::operator=(FontFile&&) noexcept = default;
FontFile::~FontFile() = default;

FontFile FontFile::Load(const std::string& path) {
  FontFile file;
  if (path.empty()) return file;
  size_t size = 0;
  errno = 0;  // the library's file calls set it on failure; it then says why the file could not be read
  std::unique_ptr<void, Free> data(ImFileLoadToMemory(path.c_str(), "rb", &size));
  if (data == nullptr) {
    ReportFailure(FailureKind::FontRead, "ImFileLoadToMemory", errno);
    return file;
  }
  // A file too small or too large to be a font is one the reader would reject, and unsafely: the
  // same failure as a file it does reject, which has no code.
  if (size < kLeastFontBytes || size > static_cast<size_t>(INT32_MAX)) {
    ReportFailure(FailureKind::FontParse, "stbtt_InitFont", 0);
    return file;
  }
  auto* bytes = static_cast<const unsigned char*>(data.get());
  const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
  auto info = std::make_unique<Info>();
  if (offset < 0 || !stbtt_InitFont(&info->font, bytes, offset)) {
    ReportFailure(FailureKind::FontParse, "stbtt_InitFont", 0);
    return file;
  }
  file.data_ = std::move(data);
  file.size_ = static_cast<int>(size);
  file.info_ = std::move(info);
  return file;
}

bool FontFile::Has(unsigned codepoint) const {
  return info_ != nullptr && stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint)) != 0;
}

CharacterSet FontFile::Characters() const {
  CharacterSet has;
  if (info_ == nullptr) return has;
  for (std::size_t c = 0; c < has.size(); ++c) {
    if (stbtt_FindGlyphIndex(&info_->font, static_cast<int>(c)) != 0) has.set(c);
  }
  return has;
}

void FontFile::MergeInto(ImFontAtlas& atlas, float pixels, const ImWchar* ranges, ImFontConfig config) const {
  if (data_ == nullptr) return;
  config.MergeMode = true;
  config.FontDataOwnedByAtlas = false;
  atlas.AddFontFromMemoryTTF(data_.get(), size_, pixels, &config, ranges);
}

}  // namespace orvik
