// How long the exported calls wait for a window thread: ORVIK_CreateWindow for its ready signal,
// ORVIK_DestroyWindow for its end, ORVIK_SetWindowSwitch for the switch applied. The tests bound what must happen
// within them by the same figures.
#pragma once

#include <cstdint>

namespace orvik {

constexpr uint32_t kCreationWaitMs = 5000;
constexpr uint32_t kThreadEndWaitMs = 2000;
constexpr uint32_t kSwitchWaitMs = 1000;

}  // namespace orvik
