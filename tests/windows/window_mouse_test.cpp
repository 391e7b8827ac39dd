// Mouse input of a float window: messages sent to the content window come out of
// ORVIK_PollInputEvents as records with normalised positions; capture lasts while any button is down
// and its loss releases the presses; an empty client area queues only wheel records; and a real
// pointer click arrives the same way.
#include <windows.h>

#include <cmath>
#include <vector>

#include "gtest_windows.h"
#include "window_host_fixture.h"

using namespace fixture;
using orvik::InputEvent;

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;

// One window with an 800 x 600 client area, kept open for the whole program.
OpenedWindow& Window() {
  static OpenedWindow window = [] {
    ClearSettings();
    OpenedWindow w = OpenWindow(Orvik(), L"Orvik mouse", 900, 700, OpenUntil::Shown);
    if (w.frame != nullptr) {
      SetClientSize(w.frame, kClientWidth, kClientHeight);
      SetWindowPos(w.frame, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
    }
    return w;
  }();
  return window;
}

std::vector<InputEvent> Drain(int32_t id) {
  lab::PumpMessages(20);  // lets the window thread finish whatever the system posted it
  InputEvent events[300];
  const int n = Orvik().pollInputEvents(id, events, 300);
  return std::vector<InputEvent>(events, events + (n > 0 ? n : 0));
}

// A change of capture makes the system send a move of its own, at the real pointer's position; it is
// genuine input, but not the record under test.
std::vector<InputEvent> WithoutSystemMoves(std::vector<InputEvent> events, bool dropMoves) {
  if (!dropMoves) return events;
  std::vector<InputEvent> kept;
  for (const InputEvent& e : events) {
    if (e.kind != 0) kept.push_back(e);
  }
  return kept;
}

HWND CaptureOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndCapture;
}

LPARAM Point(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

LPARAM ScreenPoint(HWND frame, int x, int y) {
  POINT p{x, y};
  ClientToScreen(frame, &p);
  return Point(p.x, p.y);
}

enum class Capture { Unchanged, Taken, Released };

struct MouseCase {
  const char* name;
  UINT message;
  int wheelDelta;  // for WM_MOUSEWHEEL
  int x, y;        // client pixels (screen coordinates are made from them for the wheel)
  int kind;        // expected record kind, -1 for none
  float ex, ey, edelta;
  Capture capture;
};

TEST(WindowMouse, MessagesToTheContentWindowBecomeRecordsWithNormalisedPositions) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  EXPECT_EQ(WindowSize(w.id).width, kClientWidth);
  EXPECT_EQ(WindowSize(w.id).height, kClientHeight);
  Drain(w.id);
  const MouseCase cases[] = {
      {"move to the centre", WM_MOUSEMOVE, 0, 400, 300, 0, 0.5f, 0.5f, 0.0f, Capture::Unchanged},
      {"move to the origin", WM_MOUSEMOVE, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, Capture::Unchanged},
      {"move outside is not clamped", WM_MOUSEMOVE, 0, -40, 660, 0, -0.05f, 1.1f, 0.0f, Capture::Unchanged},
      {"left press", WM_LBUTTONDOWN, 0, 200, 150, 1, 0.25f, 0.25f, 0.0f, Capture::Taken},
      {"left release outside to the left", WM_LBUTTONUP, 0, -100, 300, 2, -0.125f, 0.5f, 0.0f, Capture::Released},
      {"right press in the corner", WM_RBUTTONDOWN, 0, 800, 600, 3, 1.0f, 1.0f, 0.0f, Capture::Taken},
      {"right release", WM_RBUTTONUP, 0, 600, 450, 4, 0.75f, 0.75f, 0.0f, Capture::Released},
      {"wheel away from the user", WM_MOUSEWHEEL, 120, 400, 300, 5, 0.5f, 0.5f, 1.0f, Capture::Unchanged},
      {"wheel towards the user", WM_MOUSEWHEEL, -120, 200, 450, 5, 0.25f, 0.75f, -1.0f, Capture::Unchanged},
      {"high-resolution wheel", WM_MOUSEWHEEL, 60, 400, 300, 5, 0.5f, 0.5f, 0.5f, Capture::Unchanged},
      {"double click is default processing", WM_LBUTTONDBLCLK, 0, 400, 300, -1, 0, 0, 0, Capture::Unchanged},
      {"middle button is default processing", WM_MBUTTONDOWN, 0, 400, 300, -1, 0, 0, 0, Capture::Unchanged},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WPARAM wParam =
        c.message == WM_MOUSEWHEEL ? MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(c.wheelDelta))) : 0;
    const LPARAM lParam = c.message == WM_MOUSEWHEEL ? ScreenPoint(w.frame, c.x, c.y) : Point(c.x, c.y);
    const HWND captureBefore = CaptureOf(w.frame);
    const LRESULT result = SendMessageW(w.content, c.message, wParam, lParam);
    const std::vector<InputEvent> events = WithoutSystemMoves(Drain(w.id), c.kind != 0);
    if (c.kind < 0) {
      EXPECT_EQ(events.size(), size_t{0});
    } else {
      EXPECT_EQ(result, LRESULT{0});
      EXPECT_EQ(events.size(), size_t{1});
      if (events.size() == 1) {
        EXPECT_EQ(events[0].kind, c.kind);
        EXPECT_NEAR(events[0].x, c.ex, 1e-6);
        EXPECT_NEAR(events[0].y, c.ey, 1e-6);
        EXPECT_EQ(events[0].delta, c.edelta);
      }
    }
    const HWND capture = CaptureOf(w.frame);
    switch (c.capture) {
      case Capture::Unchanged:
        EXPECT_EQ(capture, captureBefore);
        break;
      case Capture::Taken:
        EXPECT_EQ(capture, w.frame);
        break;
      case Capture::Released:
        EXPECT_EQ(capture, nullptr);
        break;
    }
  }
}

struct Step {
  UINT message;
  int x, y;
};

struct CaptureSequence {
  const char* name;
  std::vector<Step> steps;
  std::vector<bool> capturedAfter;  // after each step
};

TEST(WindowMouse, TheCaptureLastsUntilTheLastButtonIsReleasedInEitherOrder) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  const CaptureSequence sequences[] = {
      {"left, right, right up, left up outside",
       {{WM_LBUTTONDOWN, 100, 100}, {WM_RBUTTONDOWN, 120, 100}, {WM_RBUTTONUP, 140, 100}, {WM_LBUTTONUP, -50, 700}},
       {true, true, true, false}},
      {"right, left, left up, right up outside",
       {{WM_RBUTTONDOWN, 100, 100}, {WM_LBUTTONDOWN, 120, 100}, {WM_LBUTTONUP, 140, 100}, {WM_RBUTTONUP, 900, 50}},
       {true, true, true, false}},
      {"left, right, left up, right up",
       {{WM_LBUTTONDOWN, 100, 100}, {WM_RBUTTONDOWN, 120, 100}, {WM_LBUTTONUP, 140, 100}, {WM_RBUTTONUP, 160, 100}},
       {true, true, true, false}},
  };
  for (const CaptureSequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    Drain(w.id);
    std::vector<int> kinds;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const Step& step = sequence.steps[i];
      // Once captured, the messages come to the float window itself, as the system sends them.
      SendMessageW(CaptureOf(w.frame) == w.frame ? w.frame : w.content, step.message, 0, Point(step.x, step.y));
      EXPECT_TRUE((CaptureOf(w.frame) == w.frame) == sequence.capturedAfter[i]);
      for (const InputEvent& e : WithoutSystemMoves(Drain(w.id), true)) kinds.push_back(e.kind);
    }
    // Every message became its record, the release outside included.
    EXPECT_EQ(kinds.size(), sequence.steps.size());
  }
}

// Another window of the same input state takes the capture, as a window of the game would.
void TakeCaptureFromAnotherThread(HWND frame) {
  const DWORD windowThread = GetWindowThreadProcessId(frame, nullptr);
  AttachThreadInput(GetCurrentThreadId(), windowThread, TRUE);
  HWND taker =
      CreateWindowExW(0, L"STATIC", L"capture taker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetCapture(taker);
  ReleaseCapture();
  DestroyWindow(taker);
  AttachThreadInput(GetCurrentThreadId(), windowThread, FALSE);
}

// The two ways the system ends a window's capture, each once; which presses end and where is the
// routing's rule, a table of the native tests. Both buttons are held (the second press asks for the
// capture the window already has), and the last move is outside the client area.
TEST(WindowMouse, ALostCaptureEndsThePressesTheGameGetsTheirReleasesAtTheLastPosition) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  const struct {
    const char* name;
    void (*loseCapture)(HWND frame);
  } paths[] = {
      // What the system sends a window when a dialog or a menu takes over the input.
      {"cancelled by WM_CANCELMODE", [](HWND frame) { SendMessageW(frame, WM_CANCELMODE, 0, 0); }},
      {"taken by another window", TakeCaptureFromAnotherThread},
  };
  const Step held[] = {{WM_LBUTTONDOWN, 100, 60}, {WM_RBUTTONDOWN, 100, 60}, {WM_MOUSEMOVE, -80, 120}};
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    Drain(w.id);
    for (const Step& step : held) {
      SendMessageW(CaptureOf(w.frame) == w.frame ? w.frame : w.content, step.message, 0, Point(step.x, step.y));
    }
    EXPECT_EQ(CaptureOf(w.frame), w.frame);
    Drain(w.id);
    path.loseCapture(w.frame);
    EXPECT_EQ(CaptureOf(w.frame), nullptr);
    const std::vector<InputEvent> events = WithoutSystemMoves(Drain(w.id), true);
    ASSERT_EQ(events.size(), size_t{2});
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, i == 0 ? 2 : 4);
      EXPECT_NEAR(events[i].x, -80.0f / kClientWidth, 1e-6);
      EXPECT_NEAR(events[i].y, 120.0f / kClientHeight, 1e-6);
    }
    // The presses are over: the real releases that come later find nothing held and no capture.
    SendMessageW(w.frame, WM_LBUTTONUP, 0, Point(10, 10));
    SendMessageW(w.frame, WM_RBUTTONUP, 0, Point(10, 10));
    EXPECT_EQ(CaptureOf(w.frame), nullptr);
    EXPECT_TRUE(WithoutSystemMoves(Drain(w.id), true).empty());
  }
}

TEST(WindowMouse, ThePointerLeavingTheWindowQueuesNothingForTheGame) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  SendMessageW(w.content, WM_MOUSEMOVE, 0, Point(20, 20));
  Drain(w.id);
  EXPECT_EQ(SendMessageW(w.content, WM_MOUSELEAVE, 0, 0), LRESULT{0});
  // The next move comes out alone: the leave queued nothing ahead of it, and the queue still works.
  SendMessageW(w.content, WM_MOUSEMOVE, 0, Point(40, 30));
  const std::vector<InputEvent> events = Drain(w.id);
  EXPECT_EQ(events.size(), size_t{1});
  if (!events.empty()) {
    EXPECT_EQ(events[0].kind, 0);
    EXPECT_EQ(events[0].x, 40.0f / kClientWidth);
    EXPECT_EQ(events[0].y, 30.0f / kClientHeight);
  }
}

TEST(WindowMouse, ADoubleClickArrivesAsTwoPressesAndTwoReleases) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  Drain(w.id);
  // What the system sends for a double click on a class without CS_DBLCLKS.
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
    SendMessageW(w.content, message, 0, Point(80, 60));
  }
  const std::vector<InputEvent> events = WithoutSystemMoves(Drain(w.id), true);
  EXPECT_EQ(events.size(), size_t{4});
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].kind, i % 2 == 0 ? 1 : 2);
  EXPECT_EQ(GetClassLongW(w.frame, GCL_STYLE) & CS_DBLCLKS, 0ul);
  EXPECT_EQ(GetClassLongW(w.content, GCL_STYLE) & CS_DBLCLKS, 0ul);
}

TEST(WindowMouse, AQueueFilledByMovesKeepsThePressTheReleaseAndTheMovesOrder) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  Drain(w.id);
  // A drag of 400 moves while nobody polls, as while the game loads.
  SendMessageW(w.content, WM_LBUTTONDOWN, 0, Point(5, 10));
  for (int i = 0; i < 400; ++i) SendMessageW(w.frame, WM_MOUSEMOVE, 0, Point(i, 10));
  SendMessageW(w.frame, WM_LBUTTONUP, 0, Point(33, 44));
  const std::vector<InputEvent> events = Drain(w.id);
  EXPECT_EQ(events.size(), size_t{256});
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, 1);
  // The release, at its own position; the capture's end may send a system move after it, which
  // took the newest waiting move's place.
  size_t release = events.size();
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == 2) release = i;
  }
  ASSERT_GE(release + 2, events.size());
  EXPECT_EQ(events[release].x, 33.0f / kClientWidth);
  EXPECT_EQ(events[release].y, 44.0f / kClientHeight);
  // Between them the moves of the drag, in order: all but those that made room.
  int moves = 0;
  float last = -1.0f;
  for (size_t i = 1; i < release; ++i) {
    if (events[i].y != 10.0f / kClientHeight) continue;  // a system move
    EXPECT_TRUE(events[i].x > last);
    last = events[i].x;
    ++moves;
  }
  EXPECT_GE(moves, 250);
}

TEST(WindowMouse, AnEmptyClientAreaQueuesWheelRecordsAt00AndNothingElse) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  ShowWindow(w.frame, SW_MINIMIZE);
  EXPECT_TRUE(lab::WaitUntil([&] { return WindowSize(w.id) == Size{0, 0}; }, 3000));
  EXPECT_EQ(ClientSize(w.frame).width, 0);
  Drain(w.id);
  SendMessageW(w.frame, WM_MOUSEMOVE, 0, Point(10, 10));
  SendMessageW(w.frame, WM_LBUTTONDOWN, 0, Point(10, 10));
  EXPECT_EQ(CaptureOf(w.frame), nullptr);  // no capture without a client area
  SendMessageW(w.frame, WM_LBUTTONUP, 0, Point(10, 10));
  SendMessageW(w.frame, WM_RBUTTONDOWN, 0, Point(10, 10));
  SendMessageW(w.frame, WM_RBUTTONUP, 0, Point(10, 10));
  SendMessageW(w.frame, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), Point(300, 300));
  const std::vector<InputEvent> events = Drain(w.id);
  EXPECT_EQ(events.size(), size_t{1});
  if (events.size() == 1) {
    EXPECT_EQ(events[0].kind, 5);
    EXPECT_EQ(events[0].x, 0.0f);
    EXPECT_EQ(events[0].y, 0.0f);
    EXPECT_EQ(events[0].delta, -2.0f);
  }
  ShowWindow(w.frame, SW_RESTORE);
  EXPECT_TRUE(lab::WaitUntil([&] { return WindowSize(w.id) == Size{kClientWidth, kClientHeight}; }, 3000));
}

TEST(WindowMouse, ARealPointerClickInTheWindowArrivesAsMovePressAndReleaseAtItsPosition) {
  OpenedWindow& w = Window();
  ASSERT_NE(w.content, nullptr);
  if (!lab::AgentAvailable()) {
    GTEST_SKIP() << "no lab agent: the real pointer is not available";
  }
  SetWindowPos(w.frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  const POINT origin = lab::ClientOrigin(w.frame);
  Drain(w.id);
  const int x = 200, y = 450;
  EXPECT_EQ(lab::Pointer("mousemove " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y) +
                         " sleep 0.1 mousedown 1 sleep 0.15 mouseup 1"),
            0);
  std::vector<InputEvent> events;
  lab::WaitUntil(
      [&] {
        for (const InputEvent& e : Drain(w.id)) events.push_back(e);
        return !events.empty() && events.back().kind == 2;
      },
      3000);
  bool sawMove = false, sawDown = false, sawUp = false;
  for (const InputEvent& e : events) {
    const bool atPoint = std::fabs(e.x - 0.25f) < 1e-6 && std::fabs(e.y - 0.75f) < 1e-6;
    sawMove |= e.kind == 0 && atPoint;
    sawDown |= e.kind == 1 && atPoint;
    sawUp |= e.kind == 2 && atPoint;
  }
  EXPECT_TRUE(sawMove);
  EXPECT_TRUE(sawDown);
  EXPECT_TRUE(sawUp);
  EXPECT_EQ(CaptureOf(w.frame), nullptr);
  SetWindowPos(w.frame, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

TEST(WindowMouse, ClosingTheWindowEndsTheMouseProgramCleanly) {
  OpenedWindow& w = Window();
  Orvik().destroyWindow(w.id);
  EXPECT_TRUE(FloatWindows().empty());
}

}  // namespace
