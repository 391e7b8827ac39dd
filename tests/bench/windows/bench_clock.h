// The benchmarks' clock, shared by the benchmark program and the stopwatch in Orvik_bench.dll, so
// that both measure in the same seconds.
#pragma once

#include <windows.h>

namespace bench {

// Seconds on the performance counter.
inline double Now() {
  static const double period = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * period;
}

}  // namespace bench
