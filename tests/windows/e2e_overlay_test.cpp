// The overlay as a player uses it, with the real pointer over the demo game's window under a window
// manager: the compass turns the map, the settings popup jumps to a station (also through the
// add-on's menu) and the follow button flips the follow flag, which the game hands back to the button.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "e2e_fixture.h"

using namespace e2e;

namespace {

// The plugin's own copy of the map settings, as the next start would restore them.
struct Persisted {
  int32_t follow = -1, sync = -1;
  float rotation = -1, zoom = -1;
};
Persisted PersistedOf(Session& session) {
  Persisted p;
  Engine().Api().getPersistedState(session.Game().Id(), &p.follow, &p.sync, &p.rotation, &p.zoom);
  return p;
}

// Moves the real pointer onto the compass at client pixel `at` and waits until the compass's tooltip
// shows: the overlay has drawn a frame with the pointer there, and holds the mouse from then on.
::testing::AssertionResult HoverCompass(Session& session, POINT at) {
  lab::Image before;
  if (!session.ShotOfClient(before) || !MoveTo(session.Screen(at.x, at.y))) {
    return ::testing::AssertionFailure() << "no screenshot, or the pointer did not move";
  }
  const int toolbarTop = session.Client().cy - kToolbarRows;
  return lab::WaitUntil(
      [&] {
        lab::Image now;
        if (!session.ShotOfClient(now)) return false;
        // A popup-dark box of two lines of text; the map alone never darkens an area that size.
        const Box box = NewDarkBox(before, now, toolbarTop);
        if (box.Empty() || box.right - box.left < 100 || box.bottom - box.top < 20) return false;
        int dark = 0;
        for (int y = box.top; y <= box.bottom; ++y) {
          for (int x = box.left; x <= box.right; ++x) dark += PopupDark(now.At(x, y), y, toolbarTop);
        }
        return dark * 2 > (box.right - box.left + 1) * (box.bottom - box.top + 1);
      },
      3000);
}

}  // namespace

TEST(E2eOverlay, DraggingTheCompassTurnsTheNeedleAndHandsTheGameSetRotationAndNoMouseRecords) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  const POINT centre = session.CompassCentre();
  lab::Image shot;
  EXPECT_TRUE(session.ShotOfClient(shot));
  EXPECT_LT(AngleBetween(NeedleBearing(shot, centre), 0.0), 8.0);

  // Hover first: once the overlay has drawn the compass's tooltip it holds the mouse, and the game
  // sees none of it.
  EXPECT_TRUE(HoverCompass(session, {centre.x, centre.y - 20}));
  session.Game().ClearReceived();
  // Press on the compass, drag round to the lower right and let go there.
  const int dx = 26, dy = 15;
  const POINT start = session.Screen(centre.x, centre.y - 20);
  EXPECT_TRUE(session.Drag(
      {start, session.Screen(centre.x + 20, centre.y - 10), session.Screen(centre.x + dx, centre.y + dy)}));
  lab::PumpMessages(100);
  session.Frames(2);

  const float expected = static_cast<float>(std::atan2(float(dx), -float(dy)) * 57.295776f);
  GameSnapshot snap = session.Snap();
  const std::vector<float> rotations = CommandArguments(snap.received, OverlayCommand::SetRotation);
  EXPECT_GE(rotations.size(), 3);  // once per frame while held
  if (!rotations.empty()) {
    EXPECT_NEAR(rotations.back(), expected, 0.01);
  }
  EXPECT_EQ(MouseRecords(snap.received), 0);
  if (rotations.empty() || MouseRecords(snap.received) != 0) PrintReceived(snap.received);
  EXPECT_NEAR(snap.view.rotation, expected, 0.01);
  EXPECT_NEAR(PersistedOf(session).rotation, expected, 0.01);

  // The needle on the screen points the way the pointer went.
  EXPECT_TRUE(MoveTo(session.Screen(40, 200)));
  EXPECT_TRUE(SettledShot(session, shot));
  const double needle = NeedleBearing(shot, centre);
  std::printf("  needle at %.1f degrees, pointer bearing %.1f\n", needle, expected);
  EXPECT_LT(AngleBetween(needle, expected), 8.0);

  // A right-click on the compass puts north back up.
  EXPECT_TRUE(session.Step("mousemove %ld %ld", start.x, start.y));
  lab::PumpMessages(100);
  session.Game().ClearReceived();
  EXPECT_TRUE(session.Press(start, 3));
  snap = session.Snap();
  EXPECT_EQ(CommandArguments(snap.received, OverlayCommand::ResetRotation).size(), size_t(1));
  EXPECT_NEAR(snap.view.rotation, 0.0, 1e-6);
  EXPECT_EQ(MouseRecords(snap.received), 0);
}

struct JumpCase {
  const char* name;
  bool cartwell;
  // Which text row to hover at each level before the stations: "Jump to location" directly, or
  // "Cartwell" and then its "Jump to location"; and how many rows each menu opened that way shows.
  std::vector<size_t> path;
  std::vector<size_t> menuRows;
};

TEST(E2eOverlay, TheSettingsPopupJumpsToTheThirdStationAndClosesDirectlyAndThroughCartwell) {
  const JumpCase cases[] = {
      {"without the add-on", false, {2}, {6}},
      {"with the add-on", true, {2, 2}, {3, 6}},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::ClearSettings();
    DemoOptions options;
    options.cartwellInstalled = c.cartwell;
    Session session(options);
    EXPECT_TRUE(session.Ready());
    if (!session.Ready()) continue;

    Menu popup;
    EXPECT_TRUE(OpenSettings(session, popup));
    EXPECT_EQ(popup.rows.size(), kSettingsPopupRows);
    if (popup.rows.size() != kSettingsPopupRows) continue;
    std::vector<Box> open{popup.box};
    Menu menu = popup;
    bool opened = true;
    for (size_t level = 0; level < c.path.size(); ++level) {
      Menu next;
      opened = OpenSubmenu(session, menu, c.path[level], next);
      EXPECT_TRUE(opened);
      if (!opened) break;
      EXPECT_EQ(next.rows.size(), c.menuRows[level]);
      open.push_back(next.box);
      menu = next;
    }
    if (!opened) continue;
    if (menu.rows.size() < 3) continue;
    const POINT third = menu.Row(2);
    EXPECT_TRUE(session.Press(session.Screen(third.x, third.y)));
    lab::PumpMessages(300);
    session.Frames(2);

    const GameSnapshot snap = session.Snap();
    const std::vector<float> jumps = CommandArguments(snap.received, OverlayCommand::JumpToLocation);
    EXPECT_EQ(jumps.size(), size_t(1));
    if (jumps.size() == 1) {
      EXPECT_EQ(jumps[0], 2.0f);
    }
    // Nothing of the pointer's way through the menus reached the map; once they have closed, the
    // pointer is over the map again and its records go to the game.
    std::vector<InputEvent> untilJump;
    for (const InputEvent& e : snap.received) {
      if (e.kind == static_cast<int32_t>(InputEventKind::Command) &&
          e.x == static_cast<float>(OverlayCommand::JumpToLocation)) {
        break;
      }
      untilJump.push_back(e);
    }
    EXPECT_EQ(MouseRecords(untilJump), 0);
    if (jumps.size() != 1 || MouseRecords(untilJump) != 0) PrintReceived(snap.received);
    const orvik::demo::RailwayWorld world;
    EXPECT_NEAR(snap.view.centre.x, world.Stations()[2].at.x, 1e-9);
    EXPECT_NEAR(snap.view.centre.y, world.Stations()[2].at.y, 1e-9);

    // Every level of the popup has closed: the map shows where they were.
    EXPECT_TRUE(MoveTo(session.Screen(40, 200)));
    lab::Image after;
    EXPECT_TRUE(SettledShot(session, after));
    for (const Box& box : open) {
      const double share = DarkShare(after, box, session.Client().cy - kToolbarRows);
      if (share > 0.2) std::printf("  %.0f%% of a menu's place is still dark\n", share * 100);
      EXPECT_LT(share, 0.2);
    }
  }
}

TEST(E2eOverlay, TheSyncItemHandsTheGameToggleSyncRotationAndTheGamesAnswerTicksIt) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  // The tick sits at the right end of its row.
  const auto tickPixels = [](const Menu& popup) {
    int light = 0;
    const auto& row = popup.rows[1];
    for (int y = row.first; y <= row.second; ++y) {
      for (int x = popup.box.right - 18; x <= popup.box.right - 4; ++x) light += Darkest(popup.shot.At(x, y)) > 160;
    }
    return light;
  };
  Menu popup;
  EXPECT_TRUE(OpenSettings(session, popup));
  ASSERT_EQ(popup.rows.size(), kSettingsPopupRows);
  EXPECT_EQ(tickPixels(popup), 0);
  const POINT sync = popup.Row(1);
  EXPECT_TRUE(session.Press(session.Screen(sync.x, sync.y)));
  EXPECT_TRUE(MoveTo(session.Screen(40, 200)));
  lab::PumpMessages(300);
  session.Frames(2);
  const GameSnapshot snap = session.Snap();
  EXPECT_EQ(CommandArguments(snap.received, OverlayCommand::ToggleSyncRotation).size(), size_t(1));
  EXPECT_TRUE(snap.syncRotation);
  const Persisted persisted = PersistedOf(session);
  EXPECT_EQ(persisted.sync, 1);
  // The game turns its map with the player's train and tells the plugin, whose needle shows it.
  EXPECT_NEAR(persisted.rotation, session.Snap().view.rotation, 1.0);
  lab::Image shot;
  EXPECT_TRUE(SettledShot(session, shot));
  EXPECT_LT(AngleBetween(NeedleBearing(shot, session.CompassCentre()), session.Snap().view.rotation), 8.0);

  Menu again;
  EXPECT_TRUE(OpenSettings(session, again));
  ASSERT_EQ(again.rows.size(), kSettingsPopupRows);
  std::printf("  tick: %d light pixels before, %d after\n", tickPixels(popup), tickPixels(again));
  EXPECT_GT(tickPixels(again), 4);
  // A click on the map closes the popup.
  EXPECT_TRUE(session.Press(session.Screen(40, 200)));
  lab::Image closed;
  EXPECT_TRUE(SettledShot(session, closed));
  EXPECT_LT(DarkShare(closed, again.box, session.Client().cy - kToolbarRows), 0.2);
}

TEST(E2eOverlay, TheFollowButtonHandsTheGameToggleFollowPlayerAndTurnsGreenWhenTheGameFollows) {
  fixture::ClearSettings();
  Session session;
  ASSERT_TRUE(session.Ready());
  const SIZE client = session.Client();
  const POINT button = session.FollowButton();
  // Two points of the button's face, left and right of its symbol.
  const POINT face[2] = {{client.cx - 51, client.cy - 11}, {client.cx - 35, client.cy - 11}};
  const uint32_t green = 0x2E852E;  // (0.18, 0.52, 0.18)
  lab::Image shot;
  EXPECT_TRUE(session.ShotOfClient(shot));
  for (const POINT& p : face) EXPECT_FALSE(lab::ColourNear(shot.At(p.x, p.y), green, 16));
  EXPECT_EQ(PersistedOf(session).follow, 0);

  session.Game().ClearReceived();
  EXPECT_TRUE(session.Press(session.Screen(button.x, button.y)));
  lab::PumpMessages(300);
  session.Frames(2);
  GameSnapshot snap = session.Snap();
  EXPECT_EQ(CommandArguments(snap.received, OverlayCommand::ToggleFollowPlayer).size(), size_t(1));
  EXPECT_TRUE(snap.followPlayer);
  EXPECT_EQ(PersistedOf(session).follow, 1);

  // Off the button (a hovered button takes the style's hover colour), it shows green.
  EXPECT_TRUE(MoveTo(session.Screen(40, 200)));
  EXPECT_TRUE(SettledShot(session, shot));
  for (const POINT& p : face) {
    const uint32_t got = shot.At(p.x, p.y);
    if (!lab::ColourNear(got, green, 16)) std::printf("  button face at (%ld,%ld) is %06X\n", p.x, p.y, got);
    EXPECT_TRUE(lab::ColourNear(got, green, 16));
  }

  // Pressed again, the game stops following and the button loses its colour.
  EXPECT_TRUE(session.Press(session.Screen(button.x, button.y)));
  EXPECT_TRUE(MoveTo(session.Screen(40, 200)));
  EXPECT_TRUE(SettledShot(session, shot));
  snap = session.Snap();
  EXPECT_EQ(CommandArguments(snap.received, OverlayCommand::ToggleFollowPlayer).size(), size_t(2));
  EXPECT_FALSE(snap.followPlayer);
  EXPECT_EQ(PersistedOf(session).follow, 0);
  for (const POINT& p : face) EXPECT_FALSE(lab::ColourNear(shot.At(p.x, p.y), green, 16));
}

// "15" chosen in the map frame rate menu with the pointer is kept in the window's settings file
TEST(E2eOverlay, Case15ChosenInTheMapFrameRateMenuWithThePointerIsKeptInTheWindowsSettingsFile) {
  fixture::ClearSettings();
  {
    Session session;
    ASSERT_TRUE(session.Ready());
    Menu popup;
    EXPECT_TRUE(OpenSettings(session, popup));
    ASSERT_EQ(popup.rows.size(), kSettingsPopupRows);
    Menu rates;
    // "Map frame rate" is the row before "Window", the last.
    EXPECT_TRUE(OpenSubmenu(session, popup, kFrameRateMenuRow, rates));
    EXPECT_EQ(rates.rows.size(), size_t(3));  // "Display", "30", "15"
    if (rates.rows.size() != 3) return;
    const POINT fifteen = rates.Row(2);
    EXPECT_TRUE(session.Press(session.Screen(fifteen.x, fifteen.y)));
    EXPECT_TRUE(MoveTo(session.Screen(40, 200)));
    session.Frames(2);
  }
  const std::string saved = fixture::ReadSettings();
  if (saved.find("mapFrameRate=15\r\n") == std::string::npos) std::printf("  saved:\n%s\n", saved.c_str());
  EXPECT_NE(saved.find("mapFrameRate=15\r\n"), std::string::npos);
}

TEST(E2eOverlay, At15FramesASecondACompassDragAndAClickOnTheFollowButtonStillReachTheGame) {
  fixture::WriteSettings("mapFrameRate=15\r\n");
  Session session;
  ASSERT_TRUE(session.Ready());
  const POINT centre = session.CompassCentre();
  EXPECT_TRUE(HoverCompass(session, {centre.x, centre.y - 20}));
  session.Game().ClearReceived();
  const int dx = 26, dy = 15;
  EXPECT_TRUE(session.Drag({session.Screen(centre.x, centre.y - 20), session.Screen(centre.x + 20, centre.y - 10),
                            session.Screen(centre.x + dx, centre.y + dy)}));
  lab::PumpMessages(100);
  session.Frames(2);
  const float expected = static_cast<float>(std::atan2(float(dx), -float(dy)) * 57.295776f);
  GameSnapshot snap = session.Snap();
  const std::vector<float> rotations = CommandArguments(snap.received, OverlayCommand::SetRotation);
  EXPECT_FALSE(rotations.empty());
  if (!rotations.empty()) {
    EXPECT_NEAR(rotations.back(), expected, 0.01);
  }
  EXPECT_EQ(MouseRecords(snap.received), 0);
  if (rotations.empty() || MouseRecords(snap.received) != 0) PrintReceived(snap.received);

  EXPECT_TRUE(MoveTo(session.Screen(40, 200)));
  session.Frames(2);
  session.Game().ClearReceived();
  const POINT button = session.FollowButton();
  EXPECT_TRUE(session.Press(session.Screen(button.x, button.y)));
  lab::PumpMessages(300);
  session.Frames(2);
  snap = session.Snap();
  EXPECT_EQ(CommandArguments(snap.received, OverlayCommand::ToggleFollowPlayer).size(), size_t(1));
  EXPECT_TRUE(snap.followPlayer);
}
