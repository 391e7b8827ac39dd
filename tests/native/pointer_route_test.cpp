// The window thread's routing of the mouse: whose each record is, decided when it is made from the
// overlay's footprint and who holds which press; what the overlay's ring keeps of the changes; and
// both together with the real overlay's frames in between.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "overlay_harness.h"
#include "plugin/pointer_route.h"
#include "plugin/window_grip.h"

namespace orvik::testing {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Step {
  enum Op { Move, Down, Up, Wheel, CaptureLost, Away } op;
  float x = 0.0f, y = 0.0f;
  MouseButton button = MouseButton::Left;
  int width = kWidth;  // the client area at the moment; 0 for an empty one
};
Step MoveTo(float x, float y) { return {Step::Move, x, y}; }
Step Press(MouseButton b, float x, float y) { return {Step::Down, x, y, b}; }
Step Release(MouseButton b, float x, float y, int width = kWidth) { return {Step::Up, x, y, b, width}; }
Step WheelAt(float x, float y) { return {Step::Wheel, x, y}; }
constexpr MouseButton L = MouseButton::Left;
constexpr MouseButton R = MouseButton::Right;

// Routes one change; what the window procedure is told to do next (Nothing for a wheel turn or a leave).
CaptureStep Perform(WindowState& state, const Step& step) {
  const PointerAt at{step.x, step.y, step.width, step.width > 0 ? kHeight : 0};
  switch (step.op) {
    case Step::Move:
      return RouteMove(state, at);
    case Step::Down:
    case Step::Up:
      return RouteButton(state, step.button, step.op == Step::Down, at);
    case Step::Wheel:
      RouteWheel(state, 1.0f, at);
      break;
    case Step::CaptureLost:
      return RouteCaptureLoss(state);
    case Step::Away:
      RoutePointerAway(state);
      break;
  }
  return CaptureStep::Nothing;
}

const char* Name(CaptureStep step) {
  switch (step) {
    case CaptureStep::Nothing:
      return "Nothing";
    case CaptureStep::TrackLeave:
      return "TrackLeave";
    case CaptureStep::TakeCapture:
      return "TakeCapture";
    case CaptureStep::ReleaseOwnCapture:
      return "ReleaseOwnCapture";
    case CaptureStep::ReleaseAndTrackLeave:
      return "ReleaseAndTrackLeave";
    case CaptureStep::TrackLeaveAnew:
      return "TrackLeaveAnew";
  }
  return "?";
}

// The game's records as "kind@x,y" in client pixels.
std::string Polled(WindowState& state) {
  InputEvent events[64];
  const int n = PollEvents(state, events, 64);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += std::to_string(events[i].kind) + "@" + std::to_string(int(events[i].x * kWidth)) + "," +
           std::to_string(int(events[i].y * kHeight)) + " ";
  }
  return out;
}

// The toolbar's strip along the bottom, as the overlay's footprint gives it.
constexpr float kToolbarTop = 570.0f;

struct RouteCase {
  const char* what;
  bool popupOpen;
  std::vector<Step> steps;
  std::string polled;
};

// A window whose toolbar strip runs along the bottom, the popup open or not.
void WithToolbar(WindowState& state, bool popupOpen) {
  auto feed = state.pointerFeed.Lock();
  feed->footprint.Add({0.0f, kToolbarTop, float(kWidth), float(kHeight)});
  feed->footprint.popupOpen = popupOpen;
}

TEST(PointerRoute, EachRecordIsWhoeverHadThePress) {
  const RouteCase cases[] = {
      {"map press dragged onto the toolbar and released there",
       false,
       {MoveTo(100, 100), Press(L, 100, 100), MoveTo(400, 590), Release(L, 400, 590)},
       "0@100,100 1@100,100 0@400,590 2@400,590 "},
      {"the same with the right button",
       false,
       {MoveTo(100, 100), Press(R, 100, 100), MoveTo(400, 590), Release(R, 400, 590)},
       "0@100,100 3@100,100 0@400,590 4@400,590 "},
      {"toolbar press dragged onto the map and released there",
       false,
       {MoveTo(400, 590), Press(L, 400, 590), MoveTo(100, 100), Release(L, 100, 100)},
       ""},
      {"a hover over the toolbar with no button is withheld",
       false,
       {MoveTo(100, 100), MoveTo(400, 590), MoveTo(100, 120)},
       "0@100,100 0@100,120 "},
      {"with a popup open every press is the overlay's",
       true,
       {MoveTo(100, 100), Press(L, 100, 100), MoveTo(120, 100), Release(L, 120, 100)},
       ""},
      {"a right press over the toolbar while the game holds the left",
       false,
       {Press(L, 100, 100), MoveTo(400, 590), Press(R, 400, 590), Release(R, 400, 590), Release(L, 400, 590)},
       "1@100,100 0@400,590 3@400,590 4@400,590 2@400,590 "},
      {"a right press on the map while the overlay holds the left",
       false,
       {MoveTo(400, 590), Press(L, 400, 590), MoveTo(100, 100), Press(R, 100, 100), MoveTo(120, 100),
        Release(R, 120, 100), Release(L, 120, 100)},
       "3@100,100 0@120,100 4@120,100 "},
      {"a release with no press here", false, {MoveTo(100, 100), Release(L, 100, 100)}, "0@100,100 "},
      {"wheel: on the map, over the toolbar, over it during the game's press",
       false,
       {WheelAt(100, 100), WheelAt(400, 590), Press(L, 100, 100), WheelAt(400, 590), Release(L, 100, 100)},
       "5@100,100 1@100,100 5@400,590 2@100,100 "},
      {"a press and its release with an empty client area",
       false,
       {{Step::Down, 100, 100, L, 0}, Release(L, 100, 100, 0)},
       ""},
      {"the game's press released after the client area went",
       false,
       {Press(L, 100, 100), MoveTo(200, 150), Release(L, 0, 0, 0)},
       "1@100,100 0@200,150 2@200,150 "},
  };
  for (const RouteCase& c : cases) {
    WindowState state;
    WithToolbar(state, c.popupOpen);
    for (const Step& step : c.steps) Perform(state, step);
    EXPECT_EQ(Polled(state), c.polled) << c.what;
    // Whatever happened, nothing is left held: a new map press is the game's again.
    Perform(state, {Step::CaptureLost});
    Polled(state);
    if (!c.popupOpen) {
      Perform(state, Press(L, 50, 50));
      EXPECT_EQ(Polled(state), "1@50,50 ") << c.what;
    }
  }
}

// The buttons the overlay's ring leaves held once drained ("left", "right"), or "".
std::string HeldOnTheOverlay(WindowState& state) {
  bool down[2] = {false, false};
  state.pointerFeed.Lock()->ring.Drain([&](const PointerChange& c) {
    if (c.kind == PointerChange::Kind::Button && c.button >= 0 && c.button < 2) down[c.button] = c.down;
  });
  return std::string(down[0] ? "left" : "") + (down[1] ? "right" : "");
}

// A lost capture (another window took it, or it was cancelled) ends what was held: the game gets a
// release for each of its presses, where its last record was, the overlay's ring ends with its
// buttons up, and the releases that come later find nothing held.
TEST(PointerRoute, ALostCaptureReleasesWhatWasHeldWhereTheLastRecordWas) {
  const RouteCase cases[] = {
      {"left press on the map", false, {Press(L, 200, 150), {Step::CaptureLost}}, "1@200,150 2@200,150 "},
      {"left press and a drag",
       false,
       {Press(L, 200, 150), MoveTo(300, 225), {Step::CaptureLost}},
       "1@200,150 0@300,225 2@300,225 "},
      {"right press only",
       false,
       {Press(R, 200, 150), MoveTo(300, 225), {Step::CaptureLost}},
       "3@200,150 0@300,225 4@300,225 "},
      {"left press on the overlay, right press on the map",
       false,
       {Press(L, 400, 590), Press(R, 100, 60), {Step::CaptureLost}},
       "3@100,60 4@100,60 "},
      {"both on the map",
       false,
       {Press(L, 100, 60), Press(R, 100, 60), {Step::CaptureLost}},
       "1@100,60 3@100,60 2@100,60 4@100,60 "},
      {"both on the map, the last move outside the client area",
       false,
       {Press(L, 100, 60), Press(R, 100, 60), MoveTo(-80, 120), {Step::CaptureLost}},
       "1@100,60 3@100,60 0@-80,120 2@-80,120 4@-80,120 "},
      {"a popup open: the overlay's presses end, the game gets nothing",
       true,
       {Press(L, 100, 100), Press(R, 120, 100), {Step::CaptureLost}},
       ""},
      {"no button down", false, {MoveTo(500, 300), {Step::CaptureLost}}, "0@500,300 "},
  };
  for (const RouteCase& c : cases) {
    WindowState state;
    WithToolbar(state, c.popupOpen);
    for (const Step& step : c.steps) Perform(state, step);
    EXPECT_EQ(Polled(state), c.polled) << c.what;
    EXPECT_EQ(HeldOnTheOverlay(state), "") << c.what;
    Perform(state, Release(L, 10, 10));
    Perform(state, Release(R, 10, 10));
    EXPECT_EQ(Polled(state), "") << c.what << ": the real releases after the loss";
    if (!c.popupOpen) {
      Perform(state, Press(L, 50, 50));
      EXPECT_EQ(Polled(state), "1@50,50 ") << c.what;
    }
  }
}

// The routing, not the window procedure, decides what becomes of the capture and the leave request.
TEST(PointerRoute, EachChangeSaysWhatBecomesOfTheCaptureAndTheLeaveRequest) {
  const Step pressWithoutClient{Step::Down, 0, 0, L, 0};
  const Step releaseWithoutClient{Step::Up, 0, 0, L, 0};
  const struct {
    const char* what;
    bool popupOpen;
    std::vector<Step> steps;
    const char* told;
  } cases[] = {
      {"a hover asks for the leave, over the map and the toolbar",
       false,
       {MoveTo(100, 100), MoveTo(400, 590)},
       "TrackLeave TrackLeave"},
      {"a press takes the capture, its moves ask nothing, its release ends it and asks anew",
       false,
       {Press(L, 100, 100), MoveTo(120, 100), Release(L, 120, 100)},
       "TakeCapture Nothing ReleaseAndTrackLeave"},
      {"only the last of two releases ends the capture, and a drag outside goes on",
       false,
       {Press(L, 100, 100), Press(R, 100, 100), Release(L, 100, 100), MoveTo(900, 100), Release(R, 900, 100)},
       "TakeCapture TakeCapture Nothing Nothing ReleaseAndTrackLeave"},
      {"the overlay's press holds the capture as the game's does",
       false,
       {Press(L, 400, 590), MoveTo(100, 100), Release(L, 100, 100)},
       "TakeCapture Nothing ReleaseAndTrackLeave"},
      {"so does a press while a popup is open",
       true,
       {Press(R, 100, 100), Release(R, 100, 100)},
       "TakeCapture ReleaseAndTrackLeave"},
      {"without a client area a press takes nothing, and its release ends only a capture still held",
       false,
       {pressWithoutClient, releaseWithoutClient},
       "Nothing ReleaseOwnCapture"},
      {"the last release after the client area went ends the capture held from before",
       false,
       {Press(L, 100, 100), Press(R, 100, 100), {Step::Up, 0, 0, R, 0}, releaseWithoutClient},
       "TakeCapture TakeCapture Nothing ReleaseOwnCapture"},
      {"a release with no press here", false, {Release(L, 100, 100)}, "ReleaseAndTrackLeave"},
      {"a capture lost during a press asks for the leave anew, and the next move asks again",
       false,
       {Press(R, 100, 100), {Step::CaptureLost}, MoveTo(100, 100)},
       "TakeCapture TrackLeaveAnew TrackLeave"},
      {"a capture lost with nothing held", false, {MoveTo(100, 100), {Step::CaptureLost}}, "TrackLeave Nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowState state;
    {
      auto feed = state.pointerFeed.Lock();
      feed->footprint.Add({0.0f, kToolbarTop, float(kWidth), float(kHeight)});
      feed->footprint.popupOpen = c.popupOpen;
    }
    std::string told;
    for (const Step& step : c.steps) told += std::string(told.empty() ? "" : " ") + Name(Perform(state, step));
    EXPECT_EQ(told, c.told);
  }
}

// A leave while a button holds the capture keeps the pointer where the drag has it; with none held
// the overlay stops seeing it.
TEST(PointerRoute, ALeaveDuringADragKeepsThePointer) {
  const struct {
    const char* what;
    std::vector<Step> before;
    float x;  // where the ring says the pointer is after the leave
  } cases[] = {
      {"no button held", {MoveTo(100, 100)}, kPointerAway},
      {"the game's left press", {Press(L, 100, 100)}, 100.0f},
      {"the overlay's right press", {Press(R, 400, 590)}, 400.0f},
      {"a press that ended", {Press(L, 100, 100), Release(L, 100, 100)}, kPointerAway},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowState state;
    state.pointerFeed.Lock()->footprint.Add({0.0f, kToolbarTop, float(kWidth), float(kHeight)});
    for (const Step& step : c.before) Perform(state, step);
    Perform(state, {Step::Away});
    EXPECT_EQ(state.pointerFeed.Lock()->ring.X(), c.x);
  }
}

// What the ring hands the overlay: in order, runs folded, and a full ring still ending in the
// pointer's real state.
TEST(PointerRing, FoldsRunsAndEndsInTheLatestState) {
  auto text = [](PointerRing& ring) {
    std::string out;
    ring.Drain([&](const PointerChange& c) {
      switch (c.kind) {
        case PointerChange::Kind::Move:
          out += "m" + std::to_string(int(c.x)) + "," + std::to_string(int(c.y)) + " ";
          break;
        case PointerChange::Kind::Button:
          out += std::string(c.down ? "d" : "u") + std::to_string(c.button) + " ";
          break;
        case PointerChange::Kind::Wheel:
          out += "w" + std::to_string(c.notches) + " ";
          break;
      }
    });
    return out;
  };
  PointerRing ring;
  ring.Move(1, 1);
  ring.Move(2, 2);
  ring.Button(0, true);
  ring.Button(0, true);  // no change
  ring.Move(3, 3);
  ring.Wheel(1.0f);
  ring.Wheel(0.5f);
  ring.Button(0, false);
  ring.Move(3, 3);  // no change
  EXPECT_FALSE(ring.empty());
  EXPECT_EQ(text(ring), "m2,2 d0 m3,3 w1.500000 u0 ");
  EXPECT_TRUE(ring.empty());
  EXPECT_EQ(text(ring), "");

  // Clicks enough to fill it, then one more press and a move: the latest state comes after the rest.
  for (std::size_t i = 0; i < PointerRing::kCapacity / 2; ++i) {
    ring.Button(1, true);
    ring.Button(1, false);
  }
  ring.Button(0, true);
  ring.Move(9, 9);
  std::string all = text(ring);
  EXPECT_EQ(all.substr(all.size() - std::string("m9,9 d0 u1 ").size()), "m9,9 d0 u1 ") << all;
  EXPECT_TRUE(ring.empty());
}

// A quiet move leaves the ring empty, and reaches the overlay before the next change or at the end.
TEST(PointerRing, AQuietMoveComesBeforeTheNextChange) {
  const auto Drained = [](PointerRing& ring) {
    std::string out;
    ring.Drain([&](const PointerChange& c) {
      if (c.kind == PointerChange::Kind::Move)
        out += "m" + std::to_string(int(c.x)) + "," + std::to_string(int(c.y)) + " ";
      if (c.kind == PointerChange::Kind::Button)
        out += std::string(c.down ? "d" : "u") + std::to_string(c.button) + " ";
      if (c.kind == PointerChange::Kind::Wheel) out += "w" + std::to_string(int(c.notches)) + " ";
    });
    return out;
  };
  const struct {
    const char* what;
    std::function<void(PointerRing&)> then;
    bool empty;
    float x;  // where the ring says the pointer is
    const char* drained;
  } cases[] = {
      {"nothing after it", [](PointerRing&) {}, true, 5, "m5,5 "},
      {"another quiet move", [](PointerRing& r) { r.MoveQuietly(6, 6); }, true, 6, "m6,6 "},
      {"a press", [](PointerRing& r) { r.Button(0, true); }, false, 5, "m5,5 d0 "},
      {"a move to the same point", [](PointerRing& r) { r.Move(5, 5); }, false, 5, "m5,5 "},
      {"a move on", [](PointerRing& r) { r.Move(7, 7); }, false, 7, "m7,7 "},
      {"a wheel turn", [](PointerRing& r) { r.Wheel(1.0f); }, false, 5, "m5,5 w1 "},
  };
  for (const auto& c : cases) {
    PointerRing ring;
    ring.MoveQuietly(5, 5);
    c.then(ring);
    EXPECT_EQ(ring.empty(), c.empty) << c.what;
    EXPECT_EQ(ring.X(), c.x) << c.what;
    EXPECT_EQ(Drained(ring), c.drained) << c.what;
    EXPECT_EQ(Drained(ring), "") << c.what;
  }
  // Behind a waiting move it joins that move.
  PointerRing ring;
  ring.Button(1, true);
  ring.Move(1, 1);
  ring.MoveQuietly(5, 5);
  EXPECT_EQ(Drained(ring), "d1 m5,5 ");
}

using RouteWithOverlay = OverlayTest;

// The window thread and the overlay's frames together, the frames far apart: every click lands
// between two frames, and whose it is was settled when it was made.
TEST_F(RouteWithOverlay, QuickClicksAndDragsBetweenSlowFrames) {
  Window w(kWidth, kHeight);
  w.Frame();
  const float gearX = w.GearX(), buttonY = w.ButtonY();
  auto at = [](float x, float y) { return PointerAt{x, y, kWidth, kHeight}; };
  auto frames = [&] {
    for (int i = 0; i < 3; ++i) w.Frame();
  };

  // A click on the gear: withheld from the game, and the popup opens.
  RouteMove(w.state(), at(gearX, buttonY));
  RouteButton(w.state(), L, true, at(gearX, buttonY));
  RouteButton(w.state(), L, false, at(gearX, buttonY));
  EXPECT_TRUE(PointerChangesWaiting(w.state()));
  frames();
  EXPECT_EQ(OpenPopups(), 1);
  EXPECT_EQ(Polled(w.state()), "");

  // A click on the map closes it; it was the overlay's too.
  RouteMove(w.state(), at(100, 100));
  RouteButton(w.state(), L, true, at(100, 100));
  RouteButton(w.state(), L, false, at(100, 100));
  frames();
  EXPECT_EQ(OpenPopups(), 0);
  EXPECT_EQ(Polled(w.state()), "");
  EXPECT_FALSE(PointerChangesWaiting(w.state()));

  // A map press dragged onto the gear and released there, all between two frames: the game's
  // from end to end, and the gear does not click.
  RouteButton(w.state(), L, true, at(100, 100));
  RouteMove(w.state(), at(gearX, buttonY));
  RouteButton(w.state(), L, false, at(gearX, buttonY));
  frames();
  EXPECT_EQ(OpenPopups(), 0);
  EXPECT_EQ(Polled(w.state()), "1@100,100 0@783,589 2@783,589 ");
  EXPECT_TRUE(w.Commands().empty());
}

// A capture lost while the overlay holds a press on the follow button (and, in one row, the game one
// on the map): the game's press ends with its release where its last record was; the overlay's ends
// without a click, whether or not the pointer is still on the button, as a system button's does when
// a dialog or another window takes its capture.
TEST_F(RouteWithOverlay, ALostCaptureEndsTheGamesPressWithItsReleaseAndTheOverlaysWithoutAClick) {
  const struct {
    const char* what;
    bool mapPress;  // the game holds a right press on the map, the pointer moved there
    const char* polled;
  } cases[] = {
      {"the pointer moved to the map for the game's press", true, "3@100,100 4@100,100 "},
      {"the pointer still on the button", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Window w(kWidth, kHeight);
    w.Frame();
    const PointerAt follow{w.FollowX(), w.ButtonY(), kWidth, kHeight};
    const PointerAt map{100.0f, 100.0f, kWidth, kHeight};
    RouteMove(w.state(), follow);
    w.Frame();  // the library finds the hovered button from the frame before the press
    RouteButton(w.state(), L, true, follow);
    w.Frame();
    if (c.mapPress) {
      RouteMove(w.state(), map);
      RouteButton(w.state(), R, true, map);
      w.Frame();
    }
    RouteCaptureLoss(w.state());
    for (int i = 0; i < 3; ++i) w.Frame();
    EXPECT_EQ(Polled(w.state()), c.polled);  // no command among them: the button did not click
    EXPECT_TRUE(w.Commands().empty());
  }
}

// An overlay that shuts down with its popup open leaves no footprint behind: the map's presses are
// the game's again while no overlay is drawn.
TEST_F(RouteWithOverlay, AShutDownOverlayTakesNoPress) {
  Window w(kWidth, kHeight);
  OpenSettings(w);
  ASSERT_EQ(OpenPopups(), 1);
  const PointerAt map{100.0f, 100.0f, kWidth, kHeight};
  RouteButton(w.state(), L, true, map);
  RouteButton(w.state(), L, false, map);
  EXPECT_EQ(Polled(w.state()), "");
  ShutdownOverlay();
  RouteButton(w.state(), L, true, map);
  RouteButton(w.state(), L, false, map);
  EXPECT_EQ(Polled(w.state()), "1@100,100 2@100,100 ");
}

// A frame that draws no overlay (a texture that cannot be shown, the overlay gone) leaves neither
// the toolbar's footprint nor its grip: a press where the toolbar was is the map's, the game's.
TEST_F(RouteWithOverlay, AFrameWithoutTheOverlayLeavesNoFootprintAndNoGrip) {
  Window w(kWidth, kHeight);
  w.Frame();
  const PointerAt toolbar{100.0f, w.ButtonY(), kWidth, kHeight};
  RouteButton(w.state(), L, true, toolbar);
  RouteButton(w.state(), L, false, toolbar);
  EXPECT_EQ(Polled(w.state()), "");
  ASSERT_FALSE(UnpackClientBox(w.state().toolbarGrip.load()).Empty());
  ForgetOverlayFrame(w.state());
  EXPECT_TRUE(UnpackClientBox(w.state().toolbarGrip.load()).Empty());
  RouteButton(w.state(), L, true, toolbar);
  RouteButton(w.state(), L, false, toolbar);
  EXPECT_EQ(Polled(w.state()),
            "1@100," + std::to_string(int(w.ButtonY())) + " 2@100," + std::to_string(int(w.ButtonY())) + " ");
  // The next frame that draws it lays both down again.
  w.Frame();
  EXPECT_FALSE(UnpackClientBox(w.state().toolbarGrip.load()).Empty());
  RouteButton(w.state(), L, true, toolbar);
  RouteButton(w.state(), L, false, toolbar);
  EXPECT_EQ(Polled(w.state()), "");
}

}  // namespace
}  // namespace orvik::testing
