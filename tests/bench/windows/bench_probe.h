// The test-only exports of Orvik_bench.dll, as the benchmark program calls them: allocation counting
// on one thread, with the call stacks of the first allocations, and switching the overlay off and on.
#pragma once

#include <stdint.h>

#include "orvik_api.h"

struct OrvikBenchAllocations {
  static constexpr int kSites = 32;   // call stacks kept, the first ones counted
  static constexpr int kFrames = 12;  // return addresses a stack
  uint64_t allocations;               // operator new and the UI library's allocations, both
  uint64_t uiAllocations;             // of which through the UI library's allocator
  uint64_t bytes;
  uint32_t sites;                     // stacks kept in `stacks`
  void* stacks[kSites][kFrames];
};

// Starts counting the allocations of the calling thread, from zero.
typedef void(ORVIK_CALL* OrvikBenchStartCounting)();
// Stops counting and hands out what was counted.
typedef void(ORVIK_CALL* OrvikBenchStopCounting)(OrvikBenchAllocations* out);
// Off: the overlay is torn down and frames go on without it, as when it was never built. On: it is
// built again on the bound device. Call it on the render thread.
typedef void(ORVIK_CALL* OrvikBenchSetOverlay)(bool on);
