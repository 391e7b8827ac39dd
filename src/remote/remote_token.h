// The remote view's token: 32 lowercase hexadecimal digits from the system's cryptographic random
// generator, and the comparison that takes the same time whatever a request offers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

inline constexpr std::size_t kRemoteTokenDigits = 32;

// Fills `bytes` from the system's cryptographic generator; false when it fails (then nothing is
// usable). Defined beside the transport (Windows: BCryptGenRandom) and by the native tests' stand-in.
bool SystemRandomBytes(uint8_t* bytes, std::size_t count);

// A fresh token, or an empty text when the generator failed (a view then stays off).
std::string MakeRemoteToken();

// What a settings file or a request may hold: exactly 32 lowercase hexadecimal digits.
bool IsRemoteToken(std::string_view text);

// True when `offered` is `expected`. The time depends on neither text's contents nor on how far they
// agree; only on the token's fixed length, which is no secret.
bool TokenMatches(std::string_view offered, std::string_view expected);

}  // namespace orvik
