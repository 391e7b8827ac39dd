// Presses and hovers that end without the usual message, with the real pointer over the demo game's
// window under a window manager: a capture taken away in the middle of a map drag or a compass drag
// ends the press, and a pointer that leaves the window takes the overlay's hover with it.
#include <windows.h>

#include <cstdio>

#include "e2e_fixture.h"

using namespace e2e;

namespace {

// What the system sends a window when a dialog or a menu takes the input away from it.
void CancelMode(Session& session) { SendMessageW(session.Frame(), WM_CANCELMODE, 0, 0); }

}  // namespace

TEST_CASE("a map drag whose capture is taken away ends with a release where the pointer was") {
  fixture::ClearSettings();
  Session session;
  REQUIRE(session.Ready());
  const SIZE client = session.Client();
  const float w = static_cast<float>(client.cx), h = static_cast<float>(client.cy);
  CHECK(session.Step("mousemove %ld %ld", session.Screen(200, 150).x, session.Screen(200, 150).y));
  session.Game().ClearReceived();
  CHECK(session.Step("mousedown 1 sleep 0.1"));
  CHECK(session.Step("mousemove %ld %ld", session.Screen(260, 190).x, session.Screen(260, 190).y));
  CancelMode(session);
  CHECK(session.Frames(3));
  GameSnapshot snap = session.Snap();
  const std::vector<InputEvent> downs = OfKind(snap.received, InputEventKind::LeftDown);
  const std::vector<InputEvent> ups = OfKind(snap.received, InputEventKind::LeftUp);
  CHECK_EQ(downs.size(), size_t{1});
  CHECK_EQ(ups.size(), size_t{1});
  if (!ups.empty()) CHECK(Near(ups.back(), InputEventKind::LeftUp, 260 / w, 190 / h));
  if (ups.size() != 1) PrintReceived(snap.received);

  // The game's drag is over: the pointer moving on with the button still held pans nothing.
  const orvik::demo::MapView after = snap.view;
  CHECK(session.Step("mousemove %ld %ld", session.Screen(330, 240).x, session.Screen(330, 240).y));
  snap = session.Snap();
  CHECK_EQ(snap.view.centre.x, after.centre.x);
  CHECK_EQ(snap.view.centre.y, after.centre.y);
  CHECK(session.Step("mouseup 1"));
}

TEST_CASE("a compass drag whose capture is taken away stops turning the compass") {
  fixture::ClearSettings();
  Session session;
  REQUIRE(session.Ready());
  const POINT centre = session.CompassCentre();
  CHECK(session.Step("mousemove %ld %ld", session.Screen(centre.x, centre.y - 20).x,
                     session.Screen(centre.x, centre.y - 20).y));
  CHECK(session.Step("mousedown 1 sleep 0.15"));
  CHECK(session.Step("mousemove %ld %ld", session.Screen(centre.x + 20, centre.y).x,
                     session.Screen(centre.x + 20, centre.y).y));
  const GameSnapshot turning = session.Snap();
  CHECK(!CommandArguments(turning.received, OverlayCommand::SetRotation).empty());
  CancelMode(session);
  CHECK(session.Frames(3));
  session.Game().ClearReceived();
  const float rotation = session.Snap().view.rotation;

  // With the button still held, the pointer goes round to the south: the compass stays where it was.
  CHECK(session.Step("mousemove %ld %ld", session.Screen(centre.x, centre.y + 25).x,
                     session.Screen(centre.x, centre.y + 25).y));
  CHECK(session.Frames(5));
  const GameSnapshot snap = session.Snap();
  CHECK(CommandArguments(snap.received, OverlayCommand::SetRotation).empty());
  CHECK_EQ(snap.view.rotation, rotation);
  if (!CommandArguments(snap.received, OverlayCommand::SetRotation).empty()) PrintReceived(snap.received);
  CHECK(session.Step("mouseup 1"));
}

TEST_CASE("a pointer that leaves from the gear leaves no hover, and the first click back reaches the game") {
  fixture::ClearSettings();
  Session session;
  REQUIRE(session.Ready());
  const POINT gear = session.GearButton();
  const int side = 8;  // a square of the gear button's face, away from its glyph
  auto gearFace = [&](lab::Image& shot) {
    const POINT at = session.Screen(gear.x - 9, gear.y - 4);
    return lab::Screenshot(at.x, at.y, side, side, shot);
  };
  lab::Image idle, hovered, left;
  CHECK(SettledShot(session, idle));
  CHECK(gearFace(idle));
  // A fresh frame's picture of the gear, until it shows `wanted` (or differs from idle for the hover).
  // Wine notices a pointer that left through a timer of the mouse hover time (400 ms by default),
  // so both waits allow for several of those.
  auto gearShows = [&](lab::Image& shot, bool hover) {
    return lab::WaitUntil(
        [&] { return session.Frames(1) && gearFace(shot) && (hover ? shot.rgb != idle.rgb : shot.rgb == idle.rgb); },
        3000);
  };
  CHECK(session.Step("mousemove %ld %ld", session.Screen(gear.x, gear.y).x, session.Screen(gear.x, gear.y).y));
  CHECK(gearShows(hovered, true));  // the hover shows

  // Straight out of the window, with no move in between that the window would see.
  CHECK(session.Step("mousemove 1279 799"));
  CHECK(gearShows(left, false));

  // Back onto the map with a click at once: the press is not withheld for the hover that was.
  session.Game().ClearReceived();
  const POINT map = session.Screen(200, 150);
  CHECK(session.Step("mousemove %ld %ld mousedown 1 mouseup 1", map.x, map.y));
  CHECK(session.Frames(3));
  const GameSnapshot snap = session.Snap();
  CHECK_EQ(OfKind(snap.received, InputEventKind::LeftDown).size(), size_t{1});
  CHECK_EQ(OfKind(snap.received, InputEventKind::LeftUp).size(), size_t{1});
  if (OfKind(snap.received, InputEventKind::LeftDown).size() != 1) PrintReceived(snap.received);
}

CHECK_MAIN()
