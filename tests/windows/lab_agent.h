// Test helpers for the Windows test programs: the lab agent (screenshots of the X screen and the real
// X pointer, served by tools/wine-session), message pumping and small D3D11 conveniences.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lab {

// True when the program runs under tools/wine-session, which serves the agent.
bool AgentAvailable();
// Sends one request line to the agent and waits for its exit status; -1 when no answer came.
int AgentRequest(const std::string& line, int timeoutMs = 20000);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;         // row-major, 3 bytes a pixel
  uint32_t At(int x, int y) const;  // 0xRRGGBB
};
// The X screen's pixels in the rectangle, as a player would see them.
bool Screenshot(int x, int y, int width, int height, Image& out);
// Runs xdotool with the given arguments on the real X pointer.
int Pointer(const std::string& xdotoolArgs);
// The _NET_WM_WINDOW_OPACITY property Wine set on the X window of the toplevel captioned `title`
// (ASCII), as the X server holds it; "none" without one, "" when the agent did not answer.
std::string XOpacityOf(const std::string& title);

// Screen position of a window's client origin.
POINT ClientOrigin(HWND window);
// Dispatches this thread's messages for `ms` milliseconds.
void PumpMessages(DWORD ms);
// A condition's answer as a check's result; a condition may answer with what it saw.
inline ::testing::AssertionResult Answer(bool holds) { return ::testing::AssertionResult(holds); }
inline ::testing::AssertionResult Answer(const ::testing::AssertionResult& answer) { return answer; }

// Waits up to `ms` for `condition` (answering a bool or a testing::AssertionResult), pumping messages
// meanwhile. A failure says how long it waited, how often it looked and what the last look answered,
// beside the waited-for expression that the check prints.
template <typename Condition>
::testing::AssertionResult WaitUntil(Condition condition, DWORD ms) {
  const DWORD start = GetTickCount();
  for (int looks = 1;; ++looks) {
    const ::testing::AssertionResult last = Answer(condition());
    if (last) return last;
    if (GetTickCount() - start > ms) {
      ::testing::AssertionResult failure = ::testing::AssertionFailure();
      failure << "not so within " << ms << " ms (" << looks << " looks)";
      if (*last.message() != '\0') failure << "; last seen: " << last.message();
      return failure;
    }
    PumpMessages(5);
  }
}

// True when `condition` holds throughout `ms`, checked as often as WaitUntil checks: the twin of
// WaitUntil for checks that something does not happen, given as long as the positive check waits.
template <typename Condition>
bool HoldsFor(Condition condition, DWORD ms) {
  DWORD start = GetTickCount();
  do {
    if (!condition()) return false;
    PumpMessages(5);
  } while (GetTickCount() - start <= ms);
  return condition();
}

// How long the tests give a presented frame or a paint to reach the X screen. A check that something
// does not reach it waits as long, or it would pass merely by looking too soon.
constexpr DWORD kReachesScreenMs = 3000;

// Colour distance per channel, for comparing rendered against expected pixels.
bool ColourNear(uint32_t actual, uint32_t expected, int tolerance);

}  // namespace lab
