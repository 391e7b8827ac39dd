// An independent model of the UTF-16 to UTF-8 conversion that the fuzz targets judge the plugin by:
// it decodes both sides to code points, so an encoder fault cannot hide behind its own round trip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvik::fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}
#define FUZZ_CHECK(condition)                          \
  do {                                                 \
    if (!(condition)) ::orvik::fuzz::Fail(#condition); \
  } while (0)

// Fuzz bytes as little-endian UTF-16 units, ended by a NUL unit (an odd last byte is dropped).
inline std::vector<char16_t> UnitsFromBytes(const uint8_t* data, std::size_t size) {
  std::vector<char16_t> units;
  units.reserve(size / 2 + 1);
  for (std::size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  units.push_back(u'\0');
  return units;
}

// Code points of `count` units; a surrogate without its partner stands for U+FFFD.
inline std::vector<uint32_t> DecodeUtf16(const char16_t* text, std::size_t count) {
  std::vector<uint32_t> points;
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t unit = text[i];
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const bool low = unit >= 0xDC00 && unit < 0xE000;
    if (high && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      points.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else {
      points.push_back(high || low ? 0xFFFDu : unit);
    }
  }
  return points;
}

inline std::size_t Utf8Size(uint32_t point) { return point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4; }

// Strict decoding: false for a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a point beyond U+10FFFF.
inline bool DecodeUtf8(const char* bytes, std::size_t size, std::vector<uint32_t>& points) {
  points.clear();
  for (std::size_t i = 0; i < size;) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    uint32_t point;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07u;
    } else
      return false;
    if (i + length > size) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    if (Utf8Size(point) != length || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) return false;
    points.push_back(point);
    i += length;
  }
  return true;
}

// Judges a buffer of `bufferSize` zero-filled bytes into which `units` were converted with `room`
// bytes allowed: the text is valid UTF-8, NUL-terminated inside the buffer with zeros behind it, and
// holds the longest run of whole characters of the full conversion that fits `room`.
inline void CheckBoundedConversion(const char16_t* units, std::size_t count, const char* buffer, std::size_t bufferSize,
                                   std::size_t room) {
  std::size_t length = 0;
  while (length < bufferSize && buffer[length] != '\0') ++length;
  FUZZ_CHECK(length < bufferSize);
  FUZZ_CHECK(length <= room);
  for (std::size_t i = length; i < bufferSize; ++i) FUZZ_CHECK(buffer[i] == '\0');

  std::vector<uint32_t> got;
  FUZZ_CHECK(DecodeUtf8(buffer, length, got));
  const std::vector<uint32_t> want = DecodeUtf16(units, count);
  // No NUL inside the text: a U+0000 in the input would end the stored text early, and the callers
  // never hand one in (they stop at the terminator or at LF).
  FUZZ_CHECK(got.size() <= want.size());
  std::size_t used = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    FUZZ_CHECK(got[i] == want[i]);
    used += Utf8Size(got[i]);
  }
  FUZZ_CHECK(used == length);
  if (got.size() < want.size()) FUZZ_CHECK(used + Utf8Size(want[got.size()]) > room);
}

}  // namespace orvik::fuzz
