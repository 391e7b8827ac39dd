// Reporting a failure once per kind: one flag per kind, taken with an atomic exchange so that two
// threads failing at once still write one line.
#include "plugin/diagnostics.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace orvik {
namespace {

constexpr int kKinds = static_cast<int>(FailureKind::Count);

// Constant-initialised, so a report from a static constructor or during unload still finds it.
std::atomic<bool> reported[kKinds] = {};

}  // namespace

void ReportFailure(FailureKind kind, const char* call, long code) {
  const int index = static_cast<int>(kind);
  if (index < 0 || index >= kKinds) return;
  // The plain read first: a call that fails on every frame then costs one read and no write.
  if (reported[index].load(std::memory_order_relaxed) || reported[index].exchange(true)) return;
  // Codes are 32 bits wide everywhere; a negative HRESULT in a 64-bit long would print 16 digits.
  const auto bits = static_cast<unsigned long>(static_cast<uint32_t>(code));
  const int callersErrno = errno;  // reporting leaves the caller's view of the failure as it was
  char line[192];
  std::snprintf(line, sizeof line, "Orvik: %s failed: 0x%08lX\n", call != nullptr ? call : "?", bits);
  WriteDebugLine(line);
  errno = callersErrno;
}

}  // namespace orvik
