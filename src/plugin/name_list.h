// Ordered lists of names in fixed 128-byte entries, as the game hands them over in one LF-separated text.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orvik {

constexpr std::size_t kNameEntrySize = 128;  // a name of at most 127 UTF-8 bytes and its NUL
using NameEntry = std::array<char, kNameEntrySize>;
using NameList = std::vector<NameEntry>;

// Splits a NUL-terminated UTF-16 text at LF into entries. An empty text gives an empty list; a single
// LF at the end adds no entry; an LF at the start or two in a row give an empty entry; CR stays.
NameList BuildNameList(const char16_t* text);

// A window's list as the game last set it, and how many times it has set that list on that window:
// 0 before the first, 1 for the first. A pick from the list's menu carries the count, so the game
// can tell which of its lists an index names. It wraps from 2^24 - 1 to 0, so a float holds it exactly.
struct RevisedNameList {
  NameList names;
  uint32_t revision = 0;
};
inline constexpr uint32_t kListRevisionModulus = 1u << 24;
inline uint32_t NextListRevision(uint32_t revision) { return (revision + 1) % kListRevisionModulus; }

}  // namespace orvik
