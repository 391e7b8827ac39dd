// Conversion of the game's UTF-16 texts into the bounded UTF-8 buffers the records hold.
#pragma once

#include <cstddef>

namespace orvik {

// Converts `count` UTF-16 units into `out`, which has room for `room` bytes. Writes whole characters
// only and stops before the first one that does not fit; an unpaired surrogate becomes U+FFFD.
// Returns the number of bytes written. Writes no terminator: callers hand in zero-filled buffers
// whose last byte lies outside `room`.
std::size_t Utf16ToUtf8(const char16_t* text, std::size_t count, char* out, std::size_t room);

// Length of a NUL-terminated UTF-16 text in units.
std::size_t Utf16Length(const char16_t* text);

}  // namespace orvik
