// What Orvik_bench.dll adds to the plugin: every operator new of the library and every allocation of
// the UI library counted on one chosen thread, and a switch that tears the overlay down or builds it.
#include <malloc.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "bench_probe.h"
#include "imgui.h"
#include "overlay/overlay.h"
#include "plugin/window_registry.h"
#include "render/blit_pipeline.h"
#include "render/compose_frame.h"
#include "render/present_target.h"

namespace {

// The thread whose allocations count (0: none). Read on every allocation of every thread.
std::atomic<DWORD> countedThread{0};

// Written only by the counted thread while counting, read after counting stopped.
struct Counts {
  std::atomic<uint64_t> allocations{0};
  std::atomic<uint64_t> uiAllocations{0};
  std::atomic<uint64_t> bytes{0};
  // Stops rising at kSites while `allocations` goes on: after 40 counted allocations this is 32
  // and `allocations` is 40.
  std::atomic<uint32_t> sites{0};
  void* stacks[OrvikBenchAllocations::kSites][OrvikBenchAllocations::kFrames] = {};
};
Counts counts;

// Runs before the memory is requested, so a request that then fails is counted too, with the size
// the caller asked for. While `countedThread` is 0 every call returns at the first check, since no
// running thread has the id 0.
void Count(std::size_t size, bool ui) {
  if (countedThread.load(std::memory_order_relaxed) != GetCurrentThreadId()) return;
  counts.allocations.fetch_add(1, std::memory_order_relaxed);
  if (ui) counts.uiAllocations.fetch_add(1, std::memory_order_relaxed);
  counts.bytes.fetch_add(size, std::memory_order_relaxed);
  // A separate load and store are enough here, because only the one counted thread gets past the
  // check above.
  const uint32_t site = counts.sites.load(std::memory_order_relaxed);
  if (site < static_cast<uint32_t>(OrvikBenchAllocations::kSites)) {
    // Capturing a stack allocates nothing, so the count stays honest.
    RtlCaptureStackBackTrace(2, OrvikBenchAllocations::kFrames, counts.stacks[site], nullptr);
    // Raised only after the slot is filled, so each index below `sites` has had its stack
    // captured.
    counts.sites.store(site + 1, std::memory_order_relaxed);
  }
}

// A request for 0 bytes asks malloc for 1: operator new must return a non-null pointer, and a null
// from malloc(0) would be taken for a failure and throw.
void* Allocate(std::size_t size) {
  Count(size, false);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

// Its blocks must go back through _aligned_free, which the align_val_t forms of delete below do;
// plain free would corrupt the heap.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Count(size, false);
  if (void* p = _aligned_malloc(size != 0 ? size : 1, static_cast<std::size_t>(alignment))) return p;
  throw std::bad_alloc();
}

// Goes straight to malloc rather than through operator new, so a UI allocation is counted once.
// Failure is returned as null, not thrown.
void* UiAllocate(std::size_t size, void*) {
  Count(size, true);
  return std::malloc(size);
}
void UiFree(void* p, void*) { std::free(p); }

// Before any UI context exists: the library's own start-up creates none.
[[maybe_unused]] const bool uiHooksInstalled = [] {
  // Runs during the library's static initialisation; the bool exists only to give this call an
  // initialiser to run in. The null is the user data, which both hooks ignore.
  ImGui::SetAllocatorFunctions(&UiAllocate, &UiFree, nullptr);
  return true;
}();

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Cannot share Allocate, whose bad_alloc would end the process on leaving a noexcept function;
// failure comes back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count(size, false);
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  Count(size, false);
  return std::malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
// The unaligned deletes all match the malloc in the unaligned news. Frees are not counted, so the
// figures are totals allocated, not memory in use.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { _aligned_free(p); }

// Counting is switched off before the counters are cleared and the thread id is stored last, so a
// thread counted earlier is turned away during the reset and the new run starts from zero.
ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchStartCounting() {
  countedThread.store(0);
  counts.allocations.store(0);
  counts.uiAllocations.store(0);
  counts.bytes.store(0);
  counts.sites.store(0);
  countedThread.store(GetCurrentThreadId());
}

// Counting ends even when `out` is null.
ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchStopCounting(OrvikBenchAllocations* out) {
  countedThread.store(0);
  if (out == nullptr) return;
  out->allocations = counts.allocations.load();
  out->uiAllocations = counts.uiAllocations.load();
  out->bytes = counts.bytes.load();
  out->sites = counts.sites.load();
  // Copies only the stacks kept: with 5 sites, slots 0 to 4 are written and the caller's slots 5
  // to 31 stay as they were.
  for (uint32_t s = 0; s < out->sites; ++s) {
    for (int f = 0; f < OrvikBenchAllocations::kFrames; ++f) out->stacks[s][f] = counts.stacks[s][f];
  }
}

// Calls ComposeFrame directly, without asking whether a frame is due; an unknown id does nothing.
ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchComposeEveryEvent(int eventId) {
  if (orvik::WindowStatePtr state = orvik::Registry().Find(eventId)) orvik::ComposeFrame(state.get());
}

// Callers compare the value before and after an event, so only a change matters. An unknown window
// gives 0, as does a failed query, which leaves `count` at its start value.
ORVIK_EXPORT uint32_t ORVIK_CALL ORVIK_BenchPresentCount(int32_t id) {
  orvik::WindowStatePtr state = orvik::Registry().Find(id);
  if (!state) return 0;
  auto present = state->present.Lock();
  UINT count = 0;
  if (present->target && present->target->swapChain) present->target->swapChain->GetLastPresentCount(&count);
  return count;
}

// The rate is stored as given, without a range check.
ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchSetFrameRate(int32_t id, int32_t rate) {
  if (orvik::WindowStatePtr state = orvik::Registry().Find(id)) state->mapFrameRate.store(rate);
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchSetViewers(int32_t id, int32_t count, int32_t framesPerSecond) {
  if (orvik::WindowStatePtr state = orvik::Registry().Find(id)) state->remote.SetViewers(count, framesPerSecond);
}

// An unknown id or a null `out` returns false at once, without waiting, because both are tested
// before WaitPicture. `out` is written only on success.
ORVIK_EXPORT bool ORVIK_CALL ORVIK_BenchWaitPicture(int32_t id, uint64_t after, uint32_t timeoutMs,
                                                    OrvikBenchPicture* out) {
  orvik::WindowStatePtr state = orvik::Registry().Find(id);
  orvik::RemotePicture picture;
  if (!state || out == nullptr || !state->remote.WaitPicture(after, std::chrono::milliseconds(timeoutMs), picture)) {
    return false;
  }
  out->sequence = picture.sequence;
  out->bytes = picture.bytes ? picture.bytes->size() : 0;
  // The difference is taken in whole nanoseconds before the division: 25,000,000 ns becomes 0.025
  // s.
  out->ageSeconds = static_cast<double>(orvik::FrameClockNs() - picture.composedAtNs) / 1e9;
  out->width = picture.width;
  out->height = picture.height;
  return true;
}

ORVIK_EXPORT void ORVIK_CALL ORVIK_BenchSetOverlay(bool on) {
  using namespace orvik;
  GraphicsAccess pipeline = Graphics().Lock();  // no frame runs meanwhile
  if (!on) {
    ShutdownOverlay();
  } else if (!OverlayReady() && pipeline->device != nullptr) {
    // Reached only when no overlay is ready and a device is bound, so switching on twice does not
    // build it twice, and switching on before there is a device does nothing.
    InitOverlay(pipeline->device, pipeline->context.Get());
  }
}
