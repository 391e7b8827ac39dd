// The DPI at which the system draws at its unscaled size (Windows calls it USER_DEFAULT_SCREEN_DPI):
// every display scale in Orvik is a window's DPI over this.
#pragma once

#include <cstdint>

namespace orvik {

inline constexpr int32_t kUnscaledDpi = 96;

}  // namespace orvik
