// The test-only exports of Orvik_bench.dll, as the benchmark program calls them: allocation counting
// on one thread, with the call stacks of the first allocations, switching the overlay off and on,
// and the overlay's profile.
#pragma once

#include <stdint.h>

#include "plugin/orvik_api.h"

struct OrvikBenchAllocations {
  static constexpr int kSites = 32;   // call stacks kept, the first ones counted
  static constexpr int kFrames = 12;  // return addresses a stack
  uint64_t allocations;               // operator new and the UI library's allocations, both
  uint64_t uiAllocations;             // of which through the UI library's allocator
  uint64_t bytes;
  uint32_t sites;  // stacks kept in `stacks`
  void* stacks[kSites][kFrames];
};

// Starts counting the allocations of the calling thread, from zero.
typedef void(ORVIK_CALL* OrvikBenchStartCounting)();
// Stops counting and hands out what was counted.
typedef void(ORVIK_CALL* OrvikBenchStopCounting)(OrvikBenchAllocations* out);
// Off: the overlay is torn down and frames go on without it, as when it was never built. On: it is
// built again on the bound device. Call it on the render thread.
typedef void(ORVIK_CALL* OrvikBenchSetOverlay)(bool on);

// Sums over the overlay frames since the last call. The UI part runs from the renderer's new frame
// to its draw (the UI library's frame with the compass and toolbar); the renderer part is its draw.
struct OrvikBenchOverlayProfile {
  uint64_t frames;
  double uiSeconds;
  double rendererSeconds;
  // Measured only when asked for, after each frame's draw: the renderer's call with nothing to draw
  // (its buffer updates, state keeping and set-up), and the renderer's state keeping alone.
  double rendererEmptySeconds;
  double rendererStateSeconds;
  uint64_t vertices;
  uint64_t compassVertices;
  uint64_t drawCommands;
  bool measureParts;
};

// A render event that composes every time, as before frames were paced: the baseline of the game's
// view. Same calling convention as the plugin's render event.
typedef void(ORVIK_CALL* OrvikBenchComposeEveryEvent)(int eventId);
// How many presents the window's chain has made (0 without a chain).
typedef uint32_t(ORVIK_CALL* OrvikBenchPresentCount)(int32_t id);
// Sets the window's map frame rate as its menu does (0 the display's, 30, 15).
typedef void(ORVIK_CALL* OrvikBenchSetFrameRate)(int32_t id, int32_t rate);

// Sets the window's remote viewers as its server would: how many, and the rate they want (30 or 15).
typedef void(ORVIK_CALL* OrvikBenchSetViewers)(int32_t id, int32_t count, int32_t framesPerSecond);
// The window's newest remote picture once its sequence is beyond `after`, waiting up to `timeoutMs`;
// false when none came.
struct OrvikBenchPicture {
  uint64_t sequence;
  uint64_t bytes;     // the JPEG file's size
  double ageSeconds;  // from its frame's composition to this call's return
  int32_t width;
  int32_t height;
};
typedef bool(ORVIK_CALL* OrvikBenchWaitPicture)(int32_t id, uint64_t after, uint32_t timeoutMs, OrvikBenchPicture* out);

// Hands out the sums and starts new ones; `measureParts` adds the two part measurements from now on.
// Call it on the render thread.
typedef void(ORVIK_CALL* OrvikBenchOverlayProfileFn)(bool measureParts, OrvikBenchOverlayProfile* out);
