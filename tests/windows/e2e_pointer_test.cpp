// Presses and hovers with the real pointer over the demo game's window under a window manager: a map
// press released over the overlay ends with its release, however late the game polls; a click quicker
// than the overlay's frames still clicks; a capture taken away in the middle of a map drag, a compass
// drag or a press of each button ends the presses; and a pointer that leaves the window takes the
// overlay's hover with it.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "e2e_fixture.h"

using namespace e2e;

namespace {

// What the system sends a window when a dialog or a menu takes the input away from it.
void CancelMode(Session& session) { SendMessageW(session.Frame(), WM_CANCELMODE, 0, 0); }

}  // namespace

TEST_CASE("a map press released over the toolbar reaches the game with its release, polled at once or late") {
  const struct {
    int button;  // 1 left, 3 right
    bool latePoll;
  } cases[] = {{1, false}, {3, false}, {1, true}, {3, true}};
  for (const auto& c : cases) {
    std::printf("  case: button %d, %s\n", c.button,
                c.latePoll ? "the game polls once the pointer rests over the toolbar" : "the game polls every frame");
    fixture::ClearSettings();
    Session session;
    REQUIRE(session.Ready());
    const SIZE client = session.Client();
    const float w = static_cast<float>(client.cx), h = static_cast<float>(client.cy);
    const POINT map = session.Screen(200, 150);
    const POINT toolbar = session.Screen(120, client.cy - 11);  // the status line, left of the buttons
    CHECK(session.Step("mousemove %ld %ld", map.x, map.y));
    session.Game().ClearReceived();
    session.Game().HoldPolls(c.latePoll);
    CHECK(session.Step("mousedown %d sleep 0.1", c.button));
    CHECK(session.Step("mousemove %ld %ld", toolbar.x, toolbar.y));
    CHECK(session.Step("mouseup %d", c.button));
    // The overlay's frames have seen the pointer rest over its toolbar before the game looks.
    CHECK(session.Frames(5));
    session.Game().HoldPolls(false);
    CHECK(session.Frames(3));
    const GameSnapshot snap = session.Snap();
    const InputEventKind down = c.button == 1 ? InputEventKind::LeftDown : InputEventKind::RightDown;
    const InputEventKind up = c.button == 1 ? InputEventKind::LeftUp : InputEventKind::RightUp;
    const std::vector<InputEvent> downs = OfKind(snap.received, down);
    const std::vector<InputEvent> ups = OfKind(snap.received, up);
    CHECK_EQ(downs.size(), size_t{1});
    CHECK_EQ(ups.size(), size_t{1});
    if (!downs.empty()) CHECK(Near(downs[0], down, 200 / w, 150 / h));
    if (!ups.empty()) CHECK(Near(ups[0], up, 120 / w, (h - 11) / h));
    // The press's moves reached the game, over the toolbar too.
    bool movedOntoToolbar = false;
    for (const InputEvent& e : OfKind(snap.received, InputEventKind::MouseMove)) {
      movedOntoToolbar |= Near(e, InputEventKind::MouseMove, 120 / w, (h - 11) / h);
    }
    CHECK(movedOntoToolbar);
    if (downs.size() != 1 || ups.size() != 1 || !movedOntoToolbar) PrintReceived(snap.received);
  }
}

TEST_CASE("a 20 ms click on the gear opens the settings popup with frames 350 ms apart") {
  fixture::ClearSettings();
  DemoOptions slow;
  slow.frameInterval = std::chrono::milliseconds(350);
  Session session(slow);
  REQUIRE(session.Ready());
  const SIZE client = session.Client();
  const POINT gear = session.GearButton();
  lab::Image before, after;
  CHECK(MoveTo(session.Screen(gear.x, gear.y)));
  CHECK(SettledShot(session, before, 50));
  session.Game().ClearReceived();
  // The press and the release both fall between two of the overlay's frames.
  CHECK(Pointer("mousedown 1 sleep 0.02 mouseup 1"));
  lab::PumpMessages(30);
  Box popup;
  CHECK(lab::WaitUntil(
      [&] {
        if (!session.Frames(1) || !session.ShotOfClient(after)) return false;
        popup = NewDarkBox(before, after, client.cy - kToolbarRows);
        return !popup.Empty();
      },
      5000));
  PrintBox("settings popup", popup, popup.Empty() ? std::vector<std::pair<int, int>>{} : TextRows(after, popup));
  CHECK_EQ(MouseRecords(session.Snap().received), 0);  // the click was the overlay's
}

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

TEST_CASE("a lost capture releases the right press on the map and nothing of the left press on the toolbar") {
  fixture::ClearSettings();
  Session session;
  REQUIRE(session.Ready());
  const SIZE client = session.Client();
  const float w = static_cast<float>(client.cx), h = static_cast<float>(client.cy);
  // The follow button: the toolbar's empty part would move the window instead.
  const POINT toolbar = session.Screen(session.FollowButton().x, session.FollowButton().y);
  const POINT map = session.Screen(200, 150);
  CHECK(session.Step("mousemove %ld %ld", toolbar.x, toolbar.y));
  session.Game().ClearReceived();
  CHECK(session.Step("mousedown 1 sleep 0.1"));
  CHECK(session.Step("mousemove %ld %ld", map.x, map.y));
  CHECK(session.Step("mousedown 3 sleep 0.1"));
  CancelMode(session);
  CHECK(session.Frames(3));
  const GameSnapshot snap = session.Snap();
  CHECK(OfKind(snap.received, InputEventKind::LeftDown).empty());
  CHECK(OfKind(snap.received, InputEventKind::LeftUp).empty());
  const std::vector<InputEvent> downs = OfKind(snap.received, InputEventKind::RightDown);
  const std::vector<InputEvent> ups = OfKind(snap.received, InputEventKind::RightUp);
  CHECK_EQ(downs.size(), size_t{1});
  CHECK_EQ(ups.size(), size_t{1});
  if (!ups.empty()) CHECK(Near(ups[0], InputEventKind::RightUp, 200 / w, 150 / h));
  if (downs.size() != 1 || ups.size() != 1) PrintReceived(snap.received);
  CHECK(session.Step("mouseup 3"));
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
