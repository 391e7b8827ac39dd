// A TrueType font file read into memory and checked, so the atlas is handed only fonts it can parse,
// and asked which characters it has before any of it is merged.
#pragma once

#include <bitset>
#include <memory>
#include <string>

#include "imgui.h"

namespace orvik {

// One bit for each character the atlas can hold: it holds 16-bit characters only.
using CharacterSet = std::bitset<0x10000>;

class FontFile {
 public:
  // Empty when the file cannot be read or holds no font the atlas could parse.
  static FontFile Load(const std::string& path);

  FontFile();
  FontFile(FontFile&&) noexcept;
  FontFile& operator=(FontFile&&) noexcept;
  ~FontFile();

  explicit operator bool() const { return data_ != nullptr; }
  bool Has(unsigned codepoint) const;
  // Every character of the atlas's range that the file has, read from its character map whole.
  CharacterSet Characters() const;

  // Merges the characters of `ranges` that the file has into the atlas's last font, at `pixels`. The
  // atlas reads the file's bytes and `ranges` when it is built, so both must live until then; one
  // file may be merged at several sizes.
  void MergeInto(ImFontAtlas& atlas, float pixels, const ImWchar* ranges, ImFontConfig config = ImFontConfig()) const;

 private:
  struct Free {
    void operator()(void* data) const { IM_FREE(data); }
  };
  struct Info;

  std::unique_ptr<void, Free> data_;
  int size_ = 0;
  std::unique_ptr<Info> info_;
};

}  // namespace orvik
