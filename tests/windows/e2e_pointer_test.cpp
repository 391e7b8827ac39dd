// Presses and hovers with the real pointer over the demo game's window under a window manager: a map
// press released over the overlay ends with its release, however late the game polls; a click quicker
// than the overlay's frames still clicks; a capture taken away in the middle of the game's map drag or
// the overlay's compass drag ends that drag; and a pointer that leaves the window takes the overlay's
// hover with it.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "e2e_fixture.h"

using namespace e2e;

namespace {

// What the system sends a window when a dialog or a menu takes the input away from it.
void CancelMode(Session& session) { SendMessageW(session.Frame(), WM_CANCELMODE, 0, 0); }

}  // namespace

TEST(E2ePointer, AMapPressReleasedOverTheToolbarReachesTheGameWithItsReleasePolledAtOnceOrLate) {
  const struct {
    int button;  // 1 left, 3 right
    bool latePoll;
  } cases[] = {{1, false}, {3, false}, {1, true}, {3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "button " << c.button << ", "
                                      << (c.latePoll ? "the game polls once the pointer rests over the toolbar"
                                                     : "the game polls every frame"));
    fixture::ClearSettings();
    Session session;
    ASSERT_TRUE(session.Ready());
    const SIZE client = session.Client();
    const float w = static_cast<float>(client.cx), h = static_cast<float>(client.cy);
    const POINT map = session.Screen(200, 150);
    const POINT toolbar = session.Screen(120, client.cy - 11);  // the status line, left of the buttons
    EXPECT_TRUE(session.Step("mousemove %ld %ld", map.x, map.y));
    session.Game().ClearReceived();
    session.Game().HoldPolls(c.latePoll);
    EXPECT_TRUE(session.Step("mousedown %d sleep 0.1", c.button));
    EXPECT_TRUE(session.Step("mousemove %ld %ld", toolbar.x, toolbar.y));
    EXPECT_TRUE(session.Step("mouseup %d", c.button));
    // The overlay's frames have seen the pointer rest over its toolbar before the game looks.
    EXPECT_TRUE(session.Frames(5));
    session.Game().HoldPolls(false);
    EXPECT_TRUE(session.Frames(3));
    const GameSnapshot snap = session.Snap();
    const InputEventKind down = c.button == 1 ? InputEventKind::LeftDown : InputEventKind::RightDown;
    const InputEventKind up = c.button == 1 ? InputEventKind::LeftUp : InputEventKind::RightUp;
    const std::vector<InputEvent> downs = OfKind(snap.received, down);
    const std::vector<InputEvent> ups = OfKind(snap.received, up);
    EXPECT_EQ(downs.size(), size_t{1});
    EXPECT_EQ(ups.size(), size_t{1});
    if (!downs.empty()) {
      EXPECT_TRUE(Near(downs[0], down, 200 / w, 150 / h));
    }
    if (!ups.empty()) {
      EXPECT_TRUE(Near(ups[0], up, 120 / w, (h - 11) / h));
    }
    // The press's moves reached the game, over the toolbar too.
    bool movedOntoToolbar = false;
    for (const InputEvent& e : OfKind(snap.received, InputEventKind::MouseMove)) {
      movedOntoToolbar |= Near(e, InputEventKind::MouseMove, 120 / w, (h - 11) / h);
    }
    EXPECT_TRUE(movedOntoToolbar);
    if (downs.size() != 1 || ups.size() != 1 || !movedOntoToolbar) PrintReceived(snap.received);
  }
}

TEST(E2ePointer, A20MsClickOnTheGearOpensTheSettingsPopupWithFrames350MsApart) {
  fixture::ClearSettings();
  DemoOptions slow;
  slow.frameInterval = std::chrono::milliseconds(350);
  Session session(slow);
  ASSERT_TRUE(session.Ready());
  const SIZE client = session.Client();
  const POINT gear = session.GearButton();
  lab::Image before, after;
  EXPECT_TRUE(MoveTo(session.Screen(gear.x, gear.y)));
  EXPECT_TRUE(SettledShot(session, before, 50));
  session.Game().ClearReceived();
  // The press and the release both fall between two of the overlay's frames.
  EXPECT_TRUE(Pointer("mousedown 1 sleep 0.02 mouseup 1"));
  lab::PumpMessages(30);
  Box popup;
  EXPECT_TRUE(lab::WaitUntil(
      [&] {
        if (!session.Frames(1) || !session.ShotOfClient(after)) return false;
        popup = NewDarkBox(before, after, client.cy - kToolbarRows);
        return !popup.Empty();
      },
      5000));
  PrintBox("settings popup", popup, popup.Empty() ? std::vector<std::pair<int, int>>{} : TextRows(after, popup));
  EXPECT_EQ(MouseRecords(session.Snap().received), 0);  // the click was the overlay's
}

TEST(E2ePointer, AMapDragWhoseCaptureIsTakenAwayEndsWithAReleaseWhereThePointerWas) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  const SIZE client = session.Client();
  const float w = static_cast<float>(client.cx), h = static_cast<float>(client.cy);
  EXPECT_TRUE(session.Step("mousemove %ld %ld", session.Screen(200, 150).x, session.Screen(200, 150).y));
  session.Game().ClearReceived();
  EXPECT_TRUE(session.Step("mousedown 1 sleep 0.1"));
  EXPECT_TRUE(session.Step("mousemove %ld %ld", session.Screen(260, 190).x, session.Screen(260, 190).y));
  CancelMode(session);
  EXPECT_TRUE(session.Frames(3));
  GameSnapshot snap = session.Snap();
  const std::vector<InputEvent> downs = OfKind(snap.received, InputEventKind::LeftDown);
  const std::vector<InputEvent> ups = OfKind(snap.received, InputEventKind::LeftUp);
  EXPECT_EQ(downs.size(), size_t{1});
  EXPECT_EQ(ups.size(), size_t{1});
  if (!ups.empty()) {
    EXPECT_TRUE(Near(ups.back(), InputEventKind::LeftUp, 260 / w, 190 / h));
  }
  if (ups.size() != 1) PrintReceived(snap.received);

  // The game's drag is over: the pointer moving on with the button still held pans nothing.
  const orvik::demo::MapView after = snap.view;
  EXPECT_TRUE(session.Step("mousemove %ld %ld", session.Screen(330, 240).x, session.Screen(330, 240).y));
  snap = session.Snap();
  EXPECT_EQ(snap.view.centre.x, after.centre.x);
  EXPECT_EQ(snap.view.centre.y, after.centre.y);
  EXPECT_TRUE(session.Step("mouseup 1"));
}

TEST(E2ePointer, ACompassDragWhoseCaptureIsTakenAwayStopsTurningTheCompass) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  const POINT centre = session.CompassCentre();
  EXPECT_TRUE(session.Step("mousemove %ld %ld", session.Screen(centre.x, centre.y - 20).x,
                           session.Screen(centre.x, centre.y - 20).y));
  EXPECT_TRUE(session.Step("mousedown 1 sleep 0.15"));
  EXPECT_TRUE(session.Step("mousemove %ld %ld", session.Screen(centre.x + 20, centre.y).x,
                           session.Screen(centre.x + 20, centre.y).y));
  const GameSnapshot turning = session.Snap();
  EXPECT_FALSE(CommandArguments(turning.received, OverlayCommand::SetRotation).empty());
  CancelMode(session);
  EXPECT_TRUE(session.Frames(3));
  session.Game().ClearReceived();
  const float rotation = session.Snap().view.rotation;

  // With the button still held, the pointer goes round to the south: the compass stays where it was.
  EXPECT_TRUE(session.Step("mousemove %ld %ld", session.Screen(centre.x, centre.y + 25).x,
                           session.Screen(centre.x, centre.y + 25).y));
  EXPECT_TRUE(session.Frames(5));
  const GameSnapshot snap = session.Snap();
  EXPECT_TRUE(CommandArguments(snap.received, OverlayCommand::SetRotation).empty());
  EXPECT_EQ(snap.view.rotation, rotation);
  if (!CommandArguments(snap.received, OverlayCommand::SetRotation).empty()) PrintReceived(snap.received);
  EXPECT_TRUE(session.Step("mouseup 1"));
}

TEST(E2ePointer, APointerThatLeavesFromTheGearLeavesNoHoverAndTheFirstClickBackReachesTheGame) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  const POINT gear = session.GearButton();
  const int side = 8;  // a square of the gear button's face, away from its glyph
  auto gearFace = [&](lab::Image& shot) {
    const POINT at = session.Screen(gear.x - 9, gear.y - 4);
    return lab::Screenshot(at.x, at.y, side, side, shot);
  };
  lab::Image idle, hovered, left;
  EXPECT_TRUE(SettledShot(session, idle));
  EXPECT_TRUE(gearFace(idle));
  // A fresh frame's picture of the gear, until it shows `wanted` (or differs from idle for the hover).
  // Wine notices a pointer that left through a timer of the mouse hover time (400 ms by default),
  // so both waits allow for several of those.
  auto gearShows = [&](lab::Image& shot, bool hover) {
    return lab::WaitUntil(
        [&] { return session.Frames(1) && gearFace(shot) && (hover ? shot.rgb != idle.rgb : shot.rgb == idle.rgb); },
        3000);
  };
  EXPECT_TRUE(session.Step("mousemove %ld %ld", session.Screen(gear.x, gear.y).x, session.Screen(gear.x, gear.y).y));
  EXPECT_TRUE(gearShows(hovered, true));  // the hover shows

  // Straight out of the window, with no move in between that the window would see.
  EXPECT_TRUE(session.Step("mousemove 1279 799"));
  EXPECT_TRUE(gearShows(left, false));

  // Back onto the map with a click at once: the press is not withheld for the hover that was.
  session.Game().ClearReceived();
  const POINT map = session.Screen(200, 150);
  EXPECT_TRUE(session.Step("mousemove %ld %ld mousedown 1 mouseup 1", map.x, map.y));
  EXPECT_TRUE(session.Frames(3));
  const GameSnapshot snap = session.Snap();
  EXPECT_EQ(OfKind(snap.received, InputEventKind::LeftDown).size(), size_t{1});
  EXPECT_EQ(OfKind(snap.received, InputEventKind::LeftUp).size(), size_t{1});
  if (OfKind(snap.received, InputEventKind::LeftDown).size() != 1) PrintReceived(snap.received);
}
