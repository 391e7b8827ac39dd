// A float's bit pattern and back, for tests that write odd floats (NaN payloads, denormals) into the
// plugin and compare what comes out bit for bit. Portable: native and Windows tests both use it.
#pragma once

#include <cstdint>
#include <cstring>

namespace float_bits {

inline uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace float_bits
