// The remote view's token: made from the system's generator, checked in constant time.
#include "remote_token.h"

#include <array>

namespace orvik {

std::string MakeRemoteToken() {
  std::array<uint8_t, kRemoteTokenDigits / 2> bytes{};
  if (!SystemRandomBytes(bytes.data(), bytes.size())) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  token.reserve(kRemoteTokenDigits);
  for (uint8_t byte : bytes) {
    token.push_back(kDigits[byte >> 4]);
    token.push_back(kDigits[byte & 0x0F]);
  }
  bytes.fill(0);
  return token;
}

bool IsRemoteToken(std::string_view text) {
  if (text.size() != kRemoteTokenDigits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool TokenMatches(std::string_view offered, std::string_view expected) {
  // Every one of the token's positions is compared, whatever the offered text's length; a length
  // that differs only marks the result. No branch depends on a byte.
  unsigned difference = static_cast<unsigned>(offered.size() != kRemoteTokenDigits) |
                        static_cast<unsigned>(expected.size() != kRemoteTokenDigits);
  for (std::size_t i = 0; i < kRemoteTokenDigits; ++i) {
    const auto a = static_cast<unsigned char>(i < offered.size() ? offered[i] : 0);
    const auto b = static_cast<unsigned char>(i < expected.size() ? expected[i] : 0xFF);
    difference |= static_cast<unsigned>(a ^ b);
  }
  return difference == 0;
}

}  // namespace orvik
