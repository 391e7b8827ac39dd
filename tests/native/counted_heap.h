// Counts the UI library's heap use, for the checks that a steady overlay frame allocates nothing.
// Installed before a context exists and kept until it is gone.
#pragma once

#include <atomic>
#include <cstdlib>

#include "imgui.h"

namespace orvik::testing {

class CountedHeap {
 public:
  CountedHeap() { ImGui::SetAllocatorFunctions(Alloc, Free, &count_); }
  ~CountedHeap() { ImGui::SetAllocatorFunctions(DefaultAlloc, DefaultFree, nullptr); }
  long allocations() const { return count_.allocations.load(); }
  long live() const { return count_.live.load(); }
  // Whether the counter sees the library's heap: one known allocation through the library moves it
  // by exactly one. A heap check that shows "nothing allocated" asks this first.
  bool CountsAKnownAllocation() {
    const long before = allocations();
    void* known = ImGui::MemAlloc(64);
    const bool counted = allocations() - before == 1;
    ImGui::MemFree(known);
    return counted;
  }

 private:
  struct Count {
    std::atomic<long> allocations{0};
    std::atomic<long> live{0};
  };
  static void* Alloc(size_t size, void* user) {
    auto* count = static_cast<Count*>(user);
    ++count->allocations;
    ++count->live;
    return std::malloc(size);
  }
  static void Free(void* block, void* user) {
    if (block != nullptr) --static_cast<Count*>(user)->live;
    std::free(block);
  }
  static void* DefaultAlloc(size_t size, void*) { return std::malloc(size); }
  static void DefaultFree(void* block, void*) { std::free(block); }
  Count count_;
};

}  // namespace orvik::testing
