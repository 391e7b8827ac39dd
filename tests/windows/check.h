// A minimal check harness for the Windows test programs: named cases, CHECK and REQUIRE macros, SKIP,
// and the closing line "N passed, N failed, N skipped" that the test runner reads. Exit code 1 when
// anything failed.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace check {

struct Case {
  const char* name;
  std::function<void()> body;
};

inline std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}
// Atomic: a case's helper threads may report failures too (CHECK only: REQUIRE and SKIP throw, and
// belong on the case's own thread).
inline std::atomic<int>& CaseFailures() {
  static std::atomic<int> failures{0};
  return failures;
}

struct Register {
  Register(const char* name, std::function<void()> body) { Cases().push_back({name, std::move(body)}); }
};

inline void Fail(const char* file, int line, const std::string& what) {
  std::printf("  FAILED %s:%d: %s\n", file, line, what.c_str());
  std::fflush(stdout);
  ++CaseFailures();
}

// Thrown by REQUIRE (after reporting) and SKIP to end the current case.
struct CaseStopped {};
struct CaseSkipped {
  std::string reason;
};

// Reports a failed requirement and ends the case.
[[noreturn]] inline void Stop(const char* file, int line, const char* what) {
  Fail(file, line, std::string("required: ") + what);
  throw CaseStopped{};
}

// Runs every case (or those whose name contains argv[1]) and prints the closing line. A case that ends
// in SKIP counts as skipped, never as passed, unless a check failed before it.
inline int RunAll(int argc, char** argv) {
  const char* filter = argc > 1 ? argv[1] : nullptr;
  int passed = 0, failed = 0, skipped = 0;
  for (const Case& c : Cases()) {
    if (filter != nullptr && std::string(c.name).find(filter) == std::string::npos) continue;
    std::printf("[ RUN  ] %s\n", c.name);
    std::fflush(stdout);
    CaseFailures() = 0;
    std::string skipReason;
    bool skippedCase = false;
    try {
      c.body();
    } catch (const CaseStopped&) {
    } catch (const CaseSkipped& skip) {
      skippedCase = true;
      skipReason = skip.reason;
    } catch (const std::exception& e) {
      Fail(__FILE__, __LINE__, std::string("threw ") + e.what());
    } catch (...) {
      Fail(__FILE__, __LINE__, "threw an unknown exception");
    }
    if (CaseFailures() != 0) {
      ++failed;
      std::printf("[ FAIL ] %s\n", c.name);
    } else if (skippedCase) {
      ++skipped;
      std::printf("[ SKIP ] %s: %s\n", c.name, skipReason.c_str());
    } else {
      ++passed;
      std::printf("[  OK  ] %s\n", c.name);
    }
    std::fflush(stdout);
  }
  std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}

}  // namespace check

#define CHECK_CONCAT2(a, b) a##b
#define CHECK_CONCAT(a, b) CHECK_CONCAT2(a, b)
#define TEST_CASE(name)                                                                                 \
  static void CHECK_CONCAT(check_case_, __LINE__)();                                                    \
  static check::Register CHECK_CONCAT(check_reg_, __LINE__)(name, CHECK_CONCAT(check_case_, __LINE__)); \
  static void CHECK_CONCAT(check_case_, __LINE__)()

#define CHECK(cond)                                      \
  do {                                                   \
    if (!(cond)) check::Fail(__FILE__, __LINE__, #cond); \
  } while (0)
// Like CHECK, but ends the case: for a condition the rest of the case cannot go on without.
#define REQUIRE(cond)                                    \
  do {                                                   \
    if (!(cond)) check::Stop(__FILE__, __LINE__, #cond); \
  } while (0)
// Ends the case as skipped, with the reason: for a behaviour this system cannot show (say, one that
// Wine does not enforce). The runner counts it apart from the passed checks.
#define SKIP(reason) \
  throw check::CaseSkipped { reason }
#define CHECK_EQ(a, b)                                                                                           \
  do {                                                                                                           \
    auto check_a_ = (a);                                                                                         \
    auto check_b_ = (b);                                                                                         \
    if (!(check_a_ == check_b_))                                                                                 \
      check::Fail(                                                                                               \
          __FILE__, __LINE__,                                                                                    \
          std::string(#a " == " #b "  (") + std::to_string(check_a_) + " vs " + std::to_string(check_b_) + ")"); \
  } while (0)
#define CHECK_NEAR(a, b, eps)                                                                                   \
  do {                                                                                                          \
    double check_a_ = (a), check_b_ = (b);                                                                      \
    if (!(std::fabs(check_a_ - check_b_) <= (eps)))                                                             \
      check::Fail(                                                                                              \
          __FILE__, __LINE__,                                                                                   \
          std::string(#a " ~ " #b "  (") + std::to_string(check_a_) + " vs " + std::to_string(check_b_) + ")"); \
  } while (0)

#define CHECK_MAIN() \
  int main(int argc, char** argv) { return check::RunAll(argc, argv); }
