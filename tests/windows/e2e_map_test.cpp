// The map as a player uses it, with the real pointer over the demo game's window under a window
// manager: a drag arrives as press, moves and release at the pointer's normalised positions and pans
// the map; wheel notches arrive with their position and delta and zoom it, and the plugin keeps the
// zoom the game sets.
#include <windows.h>

#include <cstdio>

#include "e2e_fixture.h"

using namespace e2e;
using orvik::demo::ImagePoint;
using orvik::demo::MapView;
using orvik::demo::WorldPoint;

TEST(E2eMap, ADragOverTheMapArrivesAsPressMovesAndReleaseWhereThePointerWasAndPans) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  const SIZE client = session.Client();
  const float w = static_cast<float>(client.cx), h = static_cast<float>(client.cy);
  const POINT from = session.Screen(200, 150), via = session.Screen(260, 190), to = session.Screen(320, 230);
  EXPECT_TRUE(MoveTo(from));
  lab::PumpMessages(200);
  session.Frames(2);
  session.Game().ClearReceived();
  const MapView before = session.Snap().view;

  EXPECT_TRUE(Pointer("mousedown 1 sleep 0.1 mousemove %ld %ld sleep 0.1 mousemove %ld %ld sleep 0.15 mouseup 1", via.x,
                      via.y, to.x, to.y));
  lab::PumpMessages(200);
  session.Frames(2);
  const GameSnapshot snap = session.Snap();
  const std::vector<InputEvent>& r = snap.received;
  EXPECT_GE(r.size(), 4);
  if (r.size() < 4) {
    PrintReceived(r);
    return;
  }
  // Press, moves, release; the system may add one more move to where the release was.
  size_t release = 0;
  while (release < r.size() && r[release].kind != static_cast<int32_t>(InputEventKind::LeftUp)) ++release;
  EXPECT_TRUE(Near(r.front(), InputEventKind::LeftDown, 200 / w, 150 / h));
  EXPECT_TRUE(release < r.size() && Near(r[release], InputEventKind::LeftUp, 320 / w, 230 / h));
  bool passedVia = false, reachedTo = false;
  for (size_t i = 1; i < r.size(); ++i) {
    if (i == release) continue;
    EXPECT_EQ(r[i].kind, static_cast<int32_t>(InputEventKind::MouseMove));
    if (i > release) {
      EXPECT_TRUE(Near(r[i], InputEventKind::MouseMove, 320 / w, 230 / h));
    }
    passedVia = passedVia || Near(r[i], InputEventKind::MouseMove, 260 / w, 190 / h);
    reachedTo = reachedTo || (i < release && Near(r[i], InputEventKind::MouseMove, 320 / w, 230 / h));
  }
  EXPECT_TRUE(passedVia);
  EXPECT_TRUE(reachedTo);
  if (!passedVia || !reachedTo || release == r.size()) PrintReceived(r);

  // The map followed the pointer by the 120 x 80 pixels it went.
  MapView expected = before;
  orvik::demo::Pan(expected, 120, 80, client.cx, client.cy);
  // (to a millimetre: the records carry the positions as single-precision fractions)
  EXPECT_NEAR(snap.view.centre.x, expected.centre.x, 1e-3);
  EXPECT_NEAR(snap.view.centre.y, expected.centre.y, 1e-3);
}

TEST(E2eMap, WheelNotchesArriveWithThePointersPositionAndTheirDeltaAndZoomAboutThePointer) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  const SIZE client = session.Client();
  const float w = static_cast<float>(client.cx), h = static_cast<float>(client.cy);
  const int32_t id = session.Game().Id();
  struct WheelCase {
    const char* clicks;  // X buttons: 4 turns the wheel away from the player, 5 towards
    POINT at;            // client pixels
    std::vector<float> deltas;
    float zoom;  // the zoom after the case, from 500 before the first
  };
  const WheelCase cases[] = {
      {"click 4", {400, 300}, {1.0f}, 400.0f},
      {"click 5 sleep 0.05 click 5", {150, 420}, {-1.0f, -1.0f}, 625.0f},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.clicks << " at (" << c.at.x << ", " << c.at.y << ")");
    const POINT at = session.Screen(c.at.x, c.at.y);
    EXPECT_TRUE(MoveTo(at));
    lab::PumpMessages(200);
    session.Frames(2);
    session.Game().ClearReceived();
    const MapView before = session.Snap().view;
    EXPECT_TRUE(Pointer("%s", c.clicks));
    session.WaitFor(
        [&](const GameSnapshot& s) { return OfKind(s.received, InputEventKind::Wheel).size() >= c.deltas.size(); },
        2000);
    session.Frames(2);

    const GameSnapshot snap = session.Snap();
    const std::vector<InputEvent> wheels = OfKind(snap.received, InputEventKind::Wheel);
    EXPECT_EQ(wheels.size(), c.deltas.size());
    for (size_t i = 0; i < wheels.size() && i < c.deltas.size(); ++i) {
      EXPECT_TRUE(Near(wheels[i], InputEventKind::Wheel, c.at.x / w, c.at.y / h));
      EXPECT_EQ(wheels[i].delta, c.deltas[i]);
    }
    if (wheels.size() != c.deltas.size()) PrintReceived(snap.received);
    EXPECT_NEAR(snap.view.zoom, c.zoom, 1e-3);
    int32_t follow = 0, sync = 0;
    float rotation = 0, zoom = 0;
    Engine().Api().getPersistedState(id, &follow, &sync, &rotation, &zoom);
    EXPECT_NEAR(zoom, c.zoom, 1e-3);
    // The railway under the pointer stayed under it.
    const ImagePoint pointer{double(c.at.x), double(c.at.y)};
    const WorldPoint was = orvik::demo::ToWorld(before, pointer, client.cx, client.cy);
    const WorldPoint is = orvik::demo::ToWorld(snap.view, pointer, client.cx, client.cy);
    EXPECT_NEAR(is.x, was.x, 1e-3);
    EXPECT_NEAR(is.y, was.y, 1e-3);
  }
}
