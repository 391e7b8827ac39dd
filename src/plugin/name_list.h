// Ordered lists of names in fixed 128-byte entries, as the game hands them over in one LF-separated text.
#pragma once

#include <array>
#include <vector>

namespace orvik {

constexpr std::size_t kNameEntrySize = 128;  // a name of at most 127 UTF-8 bytes and its NUL
using NameEntry = std::array<char, kNameEntrySize>;
using NameList = std::vector<NameEntry>;

// Splits a NUL-terminated UTF-16 text at LF into entries. An empty text gives an empty list; a single
// LF at the end adds no entry; an LF at the start or two in a row give an empty entry; CR stays.
NameList BuildNameList(const char16_t* text);

}  // namespace orvik
