// The demo game's window as a player handles it under a window manager: moved by its title bar,
// resized by its frame, made topmost, its map set up through the overlay, closed with the close
// button; the next start brings it back where it was, as large, as topmost and with the same map. A
// settings file that puts it off every monitor brings it back on the screen.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "e2e_fixture.h"

using namespace e2e;

namespace {

constexpr uint32_t kLand = 0xD8E5CA;  // the demo map's land colour
constexpr uint32_t kFollowGreen = 0x2E852E;

RECT OuterRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

void PrintRect(const char* what, const RECT& r) {
  std::printf("  %s: (%ld,%ld)-(%ld,%ld)\n", what, r.left, r.top, r.right, r.bottom);
}

using fixture::Topmost;
bool MenuItemChecked(HWND window) {
  return (GetMenuState(GetSystemMenu(window, FALSE), fixture::kAlwaysOnTopCommand, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// A drag with the left button, in a few steps so that the window manager follows it.
bool Drag(POINT from, int dx, int dy) {
  return Pointer(
      "mousemove %ld %ld sleep 0.1 mousedown 1 sleep 0.2 mousemove %ld %ld sleep 0.1 mousemove %ld %ld "
      "sleep 0.1 mousemove %ld %ld sleep 0.3 mouseup 1",
      from.x, from.y, from.x + dx / 3, from.y + dy / 3, from.x + 2 * dx / 3, from.y + 2 * dy / 3, from.x + dx,
      from.y + dy);
}

double LandShare(const lab::Image& shot) {
  int land = 0, all = 0;
  for (int y = 0; y < shot.height; y += 7) {
    for (int x = 0; x < shot.width; x += 7) {
      ++all;
      land += lab::ColourNear(shot.At(x, y), kLand, 12);
    }
  }
  return all > 0 ? double(land) / all : 0.0;
}

}  // namespace

TEST(E2eWindow, MovedResizedTopmostAndClosedWithTheCloseButtonTheWindowReopensAsItWas) {
  fixture::ClearSettings();
  RECT closedAt{};
  float rotation = 0;
  {
    Session session;
    ASSERT_TRUE(session.Ready());
    const HWND frame = session.Frame();
    const RECT opened = OuterRect(frame);
    PrintRect("opened", opened);

    // The title bar lies just above the client area, drawn by the window manager.
    const POINT title = session.Screen(200, -10);
    EXPECT_TRUE(Drag(title, 100, 60));
    lab::WaitUntil([&] { return OuterRect(frame).left != opened.left; }, 2000);
    const RECT moved = OuterRect(frame);
    PrintRect("moved", moved);
    EXPECT_EQ(moved.left - opened.left, 100L);
    EXPECT_EQ(moved.top - opened.top, 60L);
    EXPECT_EQ(moved.right - moved.left, opened.right - opened.left);

    // The frame's bottom-right grip lies just below the client area's lower right corner.
    const SIZE before = session.Client();
    EXPECT_TRUE(Drag(session.Screen(before.cx - 10, before.cy + 3), 80, 50));
    lab::WaitUntil([&] { return session.Client().cx != before.cx; }, 2000);
    const SIZE resized = session.Client();
    std::printf("  client %ldx%ld -> %ldx%ld\n", before.cx, before.cy, resized.cx, resized.cy);
    EXPECT_EQ(resized.cx - before.cx, 80L);
    EXPECT_EQ(resized.cy - before.cy, 50L);
    // The game draws at the new size, and the compass sits in the new corner.
    EXPECT_TRUE(session.WaitFor(
        [&](const GameSnapshot& s) { return s.imageWidth == resized.cx && s.imageHeight == resized.cy; }, 3000));
    lab::Image shot;
    EXPECT_TRUE(SettledShot(session, shot));
    EXPECT_LT(AngleBetween(NeedleBearing(shot, session.CompassCentre()), 0.0), 8.0);

    // Always on top, as the system menu's item does it.
    PostMessageW(frame, WM_SYSCOMMAND, fixture::kAlwaysOnTopCommand, 0);
    EXPECT_TRUE(lab::WaitUntil([&] { return Topmost(frame); }, 2000));

    // The map as the player leaves it: one notch closer, following the player, turned to the east.
    const SIZE client = session.Client();
    EXPECT_TRUE(MoveTo(session.Screen(client.cx / 2, client.cy / 2)));
    EXPECT_TRUE(Pointer("sleep 0.1 click 4"));
    EXPECT_TRUE(session.Press(session.Screen(session.FollowButton().x, session.FollowButton().y)));
    const POINT centre = session.CompassCentre();
    EXPECT_TRUE(session.Press(session.Screen(centre.x + 30, centre.y)));
    EXPECT_TRUE(session.WaitFor(
        [](const GameSnapshot& s) { return s.followPlayer && s.view.zoom == 400.0f && s.view.rotation == 90.0f; },
        3000));
    rotation = session.Snap().view.rotation;

    closedAt = OuterRect(frame);
    PrintRect("closed at", closedAt);
    // The close button is the rightmost of the title bar's buttons.
    EXPECT_TRUE(Click(session.Screen(client.cx - 11, -11)));
    EXPECT_TRUE(lab::WaitUntil([&] { return !session.LoopRunning(); }, 3000));
    EXPECT_FALSE(session.Snap().open);
    EXPECT_FALSE(IsWindow(frame));
  }
  const std::pair<std::string, std::string> saved[] = {
      {"windowX", std::to_string(closedAt.left)},
      {"windowY", std::to_string(closedAt.top)},
      {"windowWidth", std::to_string(closedAt.right - closedAt.left)},
      {"windowHeight", std::to_string(closedAt.bottom - closedAt.top)},
      {"alwaysOnTop", "1"},
      {"followPlayer", "1"},
      {"syncRotation", "0"},
      {"mapRotation", "90.00"},
      {"mapZoom", "400.0"},
      {"windowMaximized", "0"},
  };
  for (const auto& [key, value] : saved) {
    const std::string line = fixture::SettingsLine(key);
    if (line != key + "=" + value)
      std::printf("  saved \"%s\", expected %s=%s\n", line.c_str(), key.c_str(), value.c_str());
    EXPECT_EQ(line, key + "=" + value);
  }

  Session again;
  ASSERT_TRUE(again.Ready());
  const RECT reopened = OuterRect(again.Frame());
  PrintRect("reopened", reopened);
  EXPECT_EQ(reopened.left, closedAt.left);
  EXPECT_EQ(reopened.top, closedAt.top);
  EXPECT_EQ(reopened.right, closedAt.right);
  EXPECT_EQ(reopened.bottom, closedAt.bottom);
  EXPECT_TRUE(Topmost(again.Frame()));
  EXPECT_TRUE(MenuItemChecked(again.Frame()));
  const GameSnapshot snap = again.Snap();
  EXPECT_EQ(snap.restoredFollow, 1);
  EXPECT_EQ(snap.restoredSync, 0);
  EXPECT_EQ(snap.restoredRotation, rotation);
  EXPECT_EQ(snap.restoredZoom, 400.0f);
  EXPECT_TRUE(snap.followPlayer);
  EXPECT_EQ(snap.view.zoom, 400.0f);
  EXPECT_EQ(snap.view.rotation, rotation);
  // And the screen shows it: the needle to the east, the follow button green.
  lab::Image shot;
  EXPECT_TRUE(SettledShot(again, shot));
  const double needle = NeedleBearing(shot, again.CompassCentre());
  std::printf("  needle at %.1f degrees\n", needle);
  EXPECT_LT(AngleBetween(needle, 90.0), 8.0);
  const SIZE client = again.Client();
  EXPECT_TRUE(lab::ColourNear(shot.At(client.cx - 51, client.cy - 11), kFollowGreen, 16));
}

TEST(E2eWindow, ASettingsFileThatPutsTheWindowOffEveryMonitorBringsItBackOnTheScreen) {
  // The window manager itself keeps a window that asks for these places off the screen (it pulls
  // only a window that overlaps the screen's edge back in), so it is the plugin that brings it back.
  struct OffScreen {
    const char* name;
    int x, y;
  };
  const OffScreen cases[] = {
      {"far right of the screen", 5000, 100},
      {"below the screen", 100, 2000},
      {"above the screen", 100, -3000},
  };
  const int screenW = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  for (const OffScreen& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::WriteSettings("windowX=" + std::to_string(c.x) + "\nwindowY=" + std::to_string(c.y) +
                           "\nwindowWidth=700\nwindowHeight=500\n");
    Session session;
    EXPECT_TRUE(session.Ready());
    if (!session.Ready()) continue;
    const RECT r = OuterRect(session.Frame());
    PrintRect("placed", r);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= screenW && r.bottom <= screenH);
    EXPECT_EQ(r.right - r.left, 700L);
    EXPECT_EQ(r.bottom - r.top, 500L);
    lab::Image shot;
    EXPECT_TRUE(SettledShot(session, shot));
    const double land = LandShare(shot);
    if (land < 0.3) std::printf("  only %.0f%% of the client area shows the map's land\n", land * 100);
    EXPECT_GE(land, 0.3);
  }
}
