// The one window a fuzz target of the exports runs against on the stand-in host, made at the run's
// start; the process ends with it open, as a game may.
#pragma once

#include <cstdint>

#include "plugin/orvik_api.h"

namespace orvik::fuzz {

inline int32_t Window() {
  static const int32_t id = ORVIK_CreateWindow(u"fuzz", 640, 480);
  return id;
}

}  // namespace orvik::fuzz
