// A viewer's input beside the window's own mouse: whose each record is when both press at once, a
// viewer that ends mid-drag, the overlay following whoever pressed last, fingers through the touch
// rule, junk refused or clamped, a flood held to the rate, and the wake through the window thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "overlay_harness.h"
#include "plugin/orvik_api.h"
#include "plugin/pointer_route.h"
#include "plugin/remote_input.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik::testing {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kToolbarTop = 570.0f;  // the toolbar's strip along the bottom, as its footprint gives it
using Kind = RemotePointer::Kind;

// One step: the window's own mouse (source 0, in client pixels) or a viewer's pointer (normalised).
struct Step {
  enum Op { MouseMove, MouseDown, MouseUp, Viewer, End } op;
  float x = 0.0f, y = 0.0f;
  RemotePointer pointer{};
};
Step MouseAt(Step::Op op, float x, float y) { return {op, x, y, {}}; }
Step Viewer(uint32_t source, Kind kind, float x, float y, uint8_t button = 0) {
  RemotePointer p;
  p.kind = kind, p.source = source, p.button = button, p.x = x, p.y = y;
  return {Step::Viewer, 0, 0, p};
}
Step Finger(uint32_t source, uint32_t finger, Kind kind, float x, float y) {
  Step step = Viewer(source, kind, x, y);
  step.pointer.touch = true;
  step.pointer.pointerId = finger;
  return step;
}
Step Ends(uint32_t source) {
  Step step{Step::End};
  step.pointer.source = source;
  return step;
}

// Each step as the window thread takes it: the viewers' pointers drained right after delivery.
void Perform(WindowState& state, const Step& step) {
  const PointerAt at{step.x, step.y, kWidth, kHeight};
  switch (step.op) {
    case Step::MouseMove:
      RouteMove(state, at);
      break;
    case Step::MouseDown:
    case Step::MouseUp:
      RouteButton(state, MouseButton::Left, step.op == Step::MouseDown, at);
      break;
    case Step::Viewer:
      ASSERT_TRUE(DeliverRemotePointer(state, step.pointer));
      DrainRemoteInput(state);
      break;
    case Step::End:
      EndRemoteSource(state, step.pointer.source);
      DrainRemoteInput(state);
      break;
  }
}

std::string Describe(const InputEvent& e) {
  if (e.kind == static_cast<int32_t>(InputEventKind::Wheel)) return "wheel ";
  return std::to_string(e.kind) + "@" + std::to_string(std::lround(e.x * kWidth)) + "," +
         std::to_string(std::lround(e.y * kHeight)) + " ";
}

// The game's records as "kind@x,y" in client pixels; a wheel record as "wheel".
std::string Polled(WindowState& state) {
  InputEvent events[64];
  const int n = PollEvents(state, events, 64);
  std::string out;
  for (int i = 0; i < n; ++i) out += Describe(events[i]);
  return out;
}

std::string RingText(WindowState& state) {
  std::string out;
  state.pointerFeed.Lock()->ring.Drain([&](const PointerChange& c) {
    if (c.kind == PointerChange::Kind::Move && c.x == kPointerAway) {
      out += "away ";
    } else if (c.kind == PointerChange::Kind::Move) {
      out += "m" + std::to_string(int(c.x)) + "," + std::to_string(int(c.y)) + " ";
    } else if (c.kind == PointerChange::Kind::Button) {
      out += std::string(c.down ? "d" : "u") + std::to_string(c.button) + " ";
    }
  });
  return out;
}

void ToolbarFootprint(WindowState& state) {
  state.pointerFeed.Lock()->footprint.Add({0.0f, kToolbarTop, float(kWidth), float(kHeight)});
}

TEST(RemoteInput, EachSourceKeepsItsOwnPresses) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::string polled;
  } cases[] = {
      {"a viewer's drag while the mouse holds a press elsewhere",
       {MouseAt(Step::MouseDown, 100, 100), Viewer(1, Kind::Down, 0.5f, 0.5f), Viewer(1, Kind::Move, 0.6f, 0.6f),
        MouseAt(Step::MouseMove, 120, 100), MouseAt(Step::MouseUp, 120, 100), Viewer(1, Kind::Up, 0.6f, 0.6f)},
       "1@100,100 1@400,300 0@480,360 0@120,100 2@120,100 2@480,360 "},
      {"a viewer's release does not end the mouse's press",
       {MouseAt(Step::MouseDown, 100, 100), Viewer(1, Kind::Up, 0.5f, 0.5f), MouseAt(Step::MouseUp, 100, 100)},
       "1@100,100 2@100,100 "},
      {"a viewer ended mid-drag leaves the game its release where its last record was",
       {Viewer(1, Kind::Down, 0.5f, 0.5f), Viewer(1, Kind::Move, 0.25f, 0.25f), Ends(1)},
       "1@400,300 0@200,150 2@200,150 "},
      {"ending one viewer leaves the other's and the mouse's presses held",
       {Viewer(1, Kind::Down, 0.5f, 0.5f), Viewer(2, Kind::Down, 0.25f, 0.25f), MouseAt(Step::MouseDown, 80, 60),
        Ends(1), Viewer(2, Kind::Up, 0.25f, 0.25f), MouseAt(Step::MouseUp, 80, 60)},
       "1@400,300 1@200,150 1@80,60 2@400,300 2@200,150 2@80,60 "},
      {"a viewer's press on the toolbar is the overlay's while the mouse drags the map",
       {MouseAt(Step::MouseDown, 100, 100), Viewer(1, Kind::Down, 0.5f, 0.99f), MouseAt(Step::MouseMove, 140, 100),
        Viewer(1, Kind::Move, 0.1f, 0.1f), Viewer(1, Kind::Up, 0.1f, 0.1f), MouseAt(Step::MouseUp, 140, 100)},
       "1@100,100 0@140,100 2@140,100 "},
      {"the right button (the browser's 2)",
       {Viewer(1, Kind::Down, 0.5f, 0.5f, 2), Viewer(1, Kind::Up, 0.5f, 0.5f, 2)},
       "3@400,300 4@400,300 "},
      {"one finger drags as the mouse does",
       {Finger(1, 7, Kind::Down, 0.5f, 0.5f), Finger(1, 7, Kind::Move, 0.25f, 0.5f),
        Finger(1, 7, Kind::Up, 0.25f, 0.5f)},
       "1@400,300 0@200,300 2@200,300 "},
      {"a second finger ends the first one's press; their pinch is wheel records",
       {Finger(1, 7, Kind::Down, 0.4f, 0.5f), Finger(1, 8, Kind::Down, 0.5f, 0.5f),
        Finger(1, 8, Kind::Move, 0.7f, 0.5f), Finger(1, 7, Kind::Up, 0.4f, 0.5f), Finger(1, 8, Kind::Up, 0.7f, 0.5f)},
       "1@320,300 2@320,300 wheel "},
      {"a viewer who lifts every finger through its end leaves the release",
       {Finger(1, 7, Kind::Down, 0.5f, 0.5f), Finger(1, 7, Kind::Move, 0.5f, 0.25f), Ends(1)},
       "1@400,300 0@400,150 2@400,150 "},
      {"a cancelled finger ends its press",
       {Finger(1, 7, Kind::Down, 0.5f, 0.5f), Finger(1, 7, Kind::Cancel, 0.5f, 0.5f)},
       "1@400,300 2@400,300 "},
      {"a finger that never landed moves nothing", {Finger(1, 9, Kind::Move, 0.5f, 0.5f)}, ""},
  };
  for (const auto& c : cases) {
    WindowState state;
    ToolbarFootprint(state);
    for (const Step& step : c.steps) Perform(state, step);
    EXPECT_EQ(Polled(state), c.polled) << c.what;
    // Whatever happened, ending every source leaves nothing held: a new press is the game's again.
    for (uint32_t source : {1u, 2u}) Perform(state, Ends(source));
    RouteCaptureLoss(state);
    Polled(state);
    Perform(state, Viewer(3, Kind::Down, 0.1f, 0.1f));
    EXPECT_EQ(Polled(state), "1@80,60 ") << c.what;
  }
}

// A viewer looks at the picture, which keeps the window's last size while the window is minimised:
// its drag there is a drag on the map as before.
TEST(RemoteInput, AViewersDragStillCountsWhileTheWindowIsMinimised) {
  WindowState state;
  StoreClientSize(state, kWidth, kHeight);
  StoreClientSize(state, 0, 0);
  for (const Step& step :
       {Viewer(1, Kind::Down, 0.5f, 0.5f), Viewer(1, Kind::Move, 0.25f, 0.5f), Viewer(1, Kind::Up, 0.25f, 0.5f)}) {
    Perform(state, step);
  }
  EXPECT_EQ(Polled(state), "1@400,300 0@200,300 2@200,300 ");
}

// The overlay's one pointer follows the source that pressed last; the other source's changes stay
// out of it until no press is held.
TEST(RemoteInput, TheOverlayFollowsTheSourceThatPressedLast) {
  WindowState state;
  Perform(state, MouseAt(Step::MouseDown, 100, 100));
  EXPECT_EQ(RingText(state), "m100,100 d0 ");
  Perform(state, Viewer(1, Kind::Down, 0.5f, 0.5f));  // takes the ring over: its button goes up first
  EXPECT_EQ(RingText(state), "u0 m400,300 d0 ");
  Perform(state, MouseAt(Step::MouseMove, 200, 200));
  Perform(state, MouseAt(Step::MouseUp, 200, 200));
  EXPECT_EQ(RingText(state), "");
  Perform(state, Viewer(1, Kind::Move, 0.25f, 0.25f));
  Perform(state, Viewer(1, Kind::Up, 0.25f, 0.25f));
  EXPECT_EQ(RingText(state), "m200,150 u0 ");
  // Nobody holds anything: a hover of either reaches it.
  Perform(state, MouseAt(Step::MouseMove, 300, 300));
  EXPECT_EQ(RingText(state), "m300,300 ");
  Perform(state, Viewer(1, Kind::Move, 0.75f, 0.75f));
  EXPECT_EQ(RingText(state), "m600,450 ");
  // The mouse presses, and the viewer's hover stays out until it lets go.
  Perform(state, MouseAt(Step::MouseDown, 10, 10));
  Perform(state, Viewer(1, Kind::Move, 0.5f, 0.5f));
  Perform(state, MouseAt(Step::MouseUp, 10, 10));
  EXPECT_EQ(RingText(state), "m10,10 d0 u0 ");
  // A viewer ended while the overlay followed it: the overlay sees its pointer gone, then no button
  // held, so that what it pressed does not click.
  Perform(state, Viewer(2, Kind::Down, 0.5f, 0.5f));
  Perform(state, Ends(2));
  EXPECT_EQ(RingText(state), "m400,300 d0 away u0 ");
  EXPECT_EQ(state.pointer->overlaySource, kWindowMouse);
}

// With the real overlay: a viewer's tap on the gear opens the settings popup while the window's
// mouse rests on the map, and is withheld from the game.
using RemoteWithOverlay = OverlayTest;
TEST_F(RemoteWithOverlay, AViewersTapOnTheGearOpensTheSettings) {
  Window w(kWidth, kHeight);
  w.Frame();
  RouteMove(w.state(), PointerAt{100, 100, kWidth, kHeight});
  w.Frame();
  const float gx = w.GearX() / kWidth, gy = w.ButtonY() / kHeight;
  for (const Step& step : {Finger(1, 3, Kind::Down, gx, gy), Finger(1, 3, Kind::Up, gx, gy)}) {
    Perform(w.state(), step);
    w.Frame();
  }
  for (int i = 0; i < 3; ++i) w.Frame();
  EXPECT_EQ(OpenPopups(), 1);
  EXPECT_EQ(Polled(w.state()), "0@100,100 ");
}

TEST(RemoteInput, JunkIsRefusedAndPositionsAreClamped) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  auto with = [](auto change) {
    RemotePointer p;
    p.kind = Kind::Down, p.source = 1, p.x = 0.5f, p.y = 0.5f;
    change(p);
    return p;
  };
  const struct {
    const char* what;
    RemotePointer pointer;
    bool taken;
    std::string polled;
  } cases[] = {
      {"NaN x", with([&](RemotePointer& p) { p.x = kNaN; }), false, ""},
      {"infinite y", with([&](RemotePointer& p) { p.y = -kInf; }), false, ""},
      {"NaN wheel", with([&](RemotePointer& p) { p.kind = Kind::Wheel, p.wheelNotches = kNaN; }), false, ""},
      {"the window's own mouse's number", with([](RemotePointer& p) { p.source = 0; }), false, ""},
      {"the middle button", with([](RemotePointer& p) { p.button = 1; }), false, ""},
      {"an unknown kind", with([](RemotePointer& p) { p.kind = static_cast<Kind>(77); }), false, ""},
      {"far left and below", with([](RemotePointer& p) { p.x = -5.0f, p.y = 7.0f; }), true, "1@0,600 "},
      {"the largest float", with([](RemotePointer& p) { p.x = std::numeric_limits<float>::max(); }), true,
       "1@800,300 "},
  };
  for (const auto& c : cases) {
    WindowState state;
    EXPECT_EQ(DeliverRemotePointer(state, c.pointer), c.taken) << c.what;
    DrainRemoteInput(state);
    EXPECT_EQ(Polled(state), c.polled) << c.what;
  }
  // A huge wheel turn counts as the most notches one may send.
  WindowState state;
  ASSERT_TRUE(
      DeliverRemotePointer(state, with([](RemotePointer& p) { p.kind = Kind::Wheel, p.wheelNotches = 1e30f; })));
  DrainRemoteInput(state);
  InputEvent wheel{};
  ASSERT_EQ(PollEvents(state, &wheel, 1), 1);
  EXPECT_EQ(wheel.delta, kMostRemoteWheelNotches);
}

// A viewer that sends as fast as it can is held to its burst and rate, its releases still pass, and
// another viewer is not held back by it.
TEST(RemoteInput, AFloodIsHeldToTheRate) {
  WindowState state;
  RemotePointer move;
  move.kind = Kind::Move, move.source = 1, move.x = 0.5f, move.y = 0.5f;
  const auto start = std::chrono::steady_clock::now();
  int taken = 0;
  for (int i = 0; i < 5000; ++i) taken += DeliverRemotePointer(state, move) ? 1 : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(taken, static_cast<int>(kRemotePointerBurst));
  EXPECT_LE(taken, static_cast<int>(kRemotePointerBurst + seconds * kRemotePointersPerSecond) + 1);
  RemotePointer up = move;
  up.kind = Kind::Up;
  EXPECT_TRUE(DeliverRemotePointer(state, up));
  RemotePointer other = move;
  other.source = 2;
  EXPECT_TRUE(DeliverRemotePointer(state, other));
  DrainRemoteInput(state);
  std::vector<InputEvent> records(EventQueue::kCapacity);
  EXPECT_EQ(PollEvents(state, records.data(), static_cast<int>(records.size())), taken + 1);  // the up had no press

  // The inbox itself is bounded, whatever the number of viewers.
  WindowState crowded;
  int waiting = 0;
  for (uint32_t source = 1; source <= 64; ++source) {
    move.source = source;
    for (int i = 0; i < 100; ++i) waiting += DeliverRemotePointer(crowded, move) ? 1 : 0;
  }
  EXPECT_EQ(waiting, static_cast<int>(kRemoteInboxCapacity));
  EXPECT_LE(crowded.remoteInbox.Lock()->allowances.size(), kMostRemoteSources);
}

// Through a real window life: the delivery wakes the window's own thread, which routes it.
TEST(RemoteInput, DeliveryWakesTheWindowThread) {
  GameFolder folder;
  const int32_t id = ORVIK_CreateWindow(u"Map", kWidth, kHeight);
  ASSERT_GT(id, 0);
  WindowStatePtr state = Registry().Find(id);
  ASSERT_TRUE(state);
  for (const Step& step : {Viewer(1, Kind::Down, 0.5f, 0.5f), Viewer(1, Kind::Move, 0.25f, 0.5f)}) {
    ASSERT_TRUE(DeliverRemotePointer(*state, step.pointer));
  }
  EndRemoteSource(*state, 1);
  std::string polled;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (polled.size() < std::string("1@400,300 0@200,300 2@200,300 ").size() &&
         std::chrono::steady_clock::now() < deadline) {
    InputEvent events[8];
    const int n = ORVIK_PollInputEvents(id, events, 8);
    for (int i = 0; i < n; ++i) polled += Describe(events[i]);
    if (n == 0) std::this_thread::yield();
  }
  EXPECT_EQ(polled, "1@400,300 0@200,300 2@200,300 ");
  ORVIK_DestroyWindow(id);
}

}  // namespace
}  // namespace orvik::testing
