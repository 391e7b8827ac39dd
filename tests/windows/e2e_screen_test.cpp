// The map as a second screen, under a window manager with the real pointer: borderless keeps the map
// in place, moves by the toolbar and resizes by its edges; full screen covers the monitor and comes
// back; a window closed in full screen reopens so; the overlay's "Window" menu switches each mode.
// Touch cannot come from X; its Win32 contract (activation, unknown pointers) is checked instead.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "e2e_fixture.h"
#include "game_window.h"

using namespace e2e;

namespace {

constexpr uint32_t kToolbarGrey = 0x1F1F1F;  // the overlay's window colour, as the toolbar shows it
const RECT kGameWindow{20, 560, 300, 780};

constexpr UINT kBorderless = orvik::kBorderlessCommandId;
constexpr UINT kFullScreen = orvik::kFullScreenCommandId;

RECT OuterRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void PrintRect(const char* what, const RECT& r) {
  std::printf("  %s: (%ld,%ld)-(%ld,%ld)\n", what, r.left, r.top, r.right, r.bottom);
}
// The client area on the screen.
RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const POINT origin = lab::ClientOrigin(window);
  return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}
bool HasCaption(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION; }
using fixture::Topmost;
bool Checked(HWND window, UINT command) {
  return (GetMenuState(GetSystemMenu(window, FALSE), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
RECT Screen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void PlaceWindow(const std::string& extra = "") {
  fixture::WriteSettings("windowX=300\r\nwindowY=60\r\nwindowWidth=800\r\nwindowHeight=560\r\n" + extra);
}

// The share of sampled pixels that are the same in two shots of one size.
double SameShare(const lab::Image& a, const lab::Image& b) {
  if (a.width != b.width || a.height != b.height) return 0.0;
  int same = 0, all = 0;
  for (int y = 0; y < a.height; y += 5) {
    for (int x = 0; x < a.width; x += 5) {
      ++all;
      same += lab::ColourNear(a.At(x, y), b.At(x, y), 10);
    }
  }
  return all > 0 ? double(same) / all : 0.0;
}

// Switches a mode through the system menu's command and waits for the window to show it.
bool Switch(Session& session, UINT command, const std::function<bool()>& done) {
  PostMessageW(session.Frame(), WM_SYSCOMMAND, command, 0);
  const bool ok = lab::WaitUntil(done, 3000);
  lab::PumpMessages(300);
  session.Frames(3);
  return ok;
}

// The outer rectangle once the window manager has done with a change: unchanged for a second. A
// maximise under it goes through the system's own rectangle first, then the manager's.
RECT SettledRect(HWND window) {
  RECT last = OuterRect(window);
  DWORD since = GetTickCount();
  lab::WaitUntil(
      [&] {
        const RECT now = OuterRect(window);
        if (!SameRect(now, last)) {
          last = now;
          since = GetTickCount();
        }
        return GetTickCount() - since >= 1000;
      },
      6000);
  return last;
}

bool CoversScreen(Session& session) {
  const RECT client = ClientOnScreen(session.Frame());
  return SameRect(client, Screen()) && SameRect(OuterRect(session.Frame()), Screen());
}

// A drag with the left button, in a few steps so that the window manager follows it.
bool Drag(POINT from, int dx, int dy) {
  return Pointer(
      "mousemove %ld %ld sleep 0.1 mousedown 1 sleep 0.2 mousemove %ld %ld sleep 0.1 mousemove %ld %ld "
      "sleep 0.1 mousemove %ld %ld sleep 0.3 mouseup 1",
      from.x, from.y, from.x + dx / 3, from.y + dy / 3, from.x + 2 * dx / 3, from.y + 2 * dy / 3, from.x + dx,
      from.y + dy);
}

// A point on the toolbar's empty part, left of the status line's end and far from the buttons.
POINT GripPoint(Session& session) { return session.Screen(session.Client().cx / 2, session.Client().cy - 11); }

}  // namespace

TEST(E2eScreen, BorderlessTakesTheFrameAwayAroundTheMapAndGivesItBackTheMapStayingInPlace) {
  PlaceWindow();
  Session session;
  ASSERT_TRUE(session.Ready());
  const HWND frame = session.Frame();
  const RECT client = ClientOnScreen(frame);
  PrintRect("client", client);
  lab::Image framed;
  EXPECT_TRUE(SettledShot(session, framed));

  EXPECT_TRUE(Switch(session, kBorderless, [&] { return !HasCaption(frame); }));
  const RECT borderless = ClientOnScreen(frame);
  PrintRect("client without borders", borderless);
  EXPECT_TRUE(SameRect(borderless, client));
  EXPECT_TRUE(SameRect(OuterRect(frame), client));  // nothing around the map
  EXPECT_TRUE(Checked(frame, kBorderless));
  EXPECT_TRUE(
      session.WaitFor([&](const GameSnapshot& s) { return s.imageWidth == borderless.right - borderless.left; }, 3000));
  lab::Image without;
  EXPECT_TRUE(SettledShot(session, without));
  const double sameWithout = SameShare(framed, without);
  std::printf("  same pixels without borders: %.3f\n", sameWithout);
  EXPECT_GT(sameWithout, 0.95);

  EXPECT_TRUE(Switch(session, kBorderless, [&] { return HasCaption(frame); }));
  const RECT back = ClientOnScreen(frame);
  PrintRect("client with the frame back", back);
  EXPECT_TRUE(SameRect(back, client));
  EXPECT_FALSE(Checked(frame, kBorderless));
  lab::Image again;
  EXPECT_TRUE(SettledShot(session, again));
  EXPECT_GT(SameShare(framed, again), 0.95);
}

TEST(E2eScreen, ABorderlessWindowMovesByItsToolbarAndResizesByItsEdgesAndTheGameKeepsTheKeyboard) {
  PlaceWindow("borderless=1\r\n");
  orvik::host::GameWindow game(L"Stand-in game", kGameWindow);
  Session session;
  ASSERT_TRUE(session.Ready());
  ASSERT_NE(game.Handle(), nullptr);
  const HWND frame = session.Frame();
  EXPECT_FALSE(HasCaption(frame));
  EXPECT_TRUE(Checked(frame, kBorderless));
  EXPECT_TRUE(Click({(kGameWindow.left + kGameWindow.right) / 2, (kGameWindow.top + kGameWindow.bottom) / 2}));
  EXPECT_TRUE(lab::WaitUntil([&] { return game.IsForeground(); }, 3000));

  // What the window answers where: the map, the toolbar's grip to its last pixel, the buttons beyond
  // it (the follow button sits left of the gear, 22 px each with 4 px between, 6 px from the edge,
  // and the grip ends 4 px before it), and the edges that resize.
  {
    const SIZE client = session.Client();
    const int toolbarRow = client.cy - 11;
    const int followLeft = client.cx - 6 - 22 - 4 - 22;
    const struct {
      const char* where;
      POINT at;  // client pixels
      LRESULT hit;
    } parts[] = {
        {"the map", {client.cx / 2, client.cy / 2}, HTCLIENT},
        {"the toolbar's empty part", {client.cx / 2, toolbarRow}, HTCAPTION},
        {"the grip's last pixel", {followLeft - 4 - 1, toolbarRow}, HTCAPTION},
        {"the follow button's left edge", {followLeft, toolbarRow}, HTCLIENT},
        {"the gear", {session.GearButton().x, toolbarRow}, HTCLIENT},
        {"the left edge", {1, client.cy / 2}, HTLEFT},
        {"the bottom-right corner", {client.cx - 2, client.cy - 2}, HTBOTTOMRIGHT},
    };
    for (const auto& part : parts) {
      const POINT on = session.Screen(part.at.x, part.at.y);
      const LRESULT hit = SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(on.x, on.y));
      EXPECT_EQ(hit, part.hit) << part.where << " at (" << part.at.x << "," << part.at.y << ")";
    }
  }

  const RECT opened = OuterRect(frame);
  PrintRect("opened", opened);
  EXPECT_TRUE(Drag(GripPoint(session), 90, 50));
  lab::WaitUntil([&] { return OuterRect(frame).left != opened.left; }, 3000);
  const RECT moved = OuterRect(frame);
  PrintRect("moved by the toolbar", moved);
  EXPECT_EQ(moved.left - opened.left, 90L);
  EXPECT_EQ(moved.top - opened.top, 50L);
  EXPECT_EQ(moved.right - moved.left, opened.right - opened.left);
  EXPECT_TRUE(game.IsForeground());

  // The bottom-right corner, inside the map's own last pixels.
  const SIZE before = session.Client();
  EXPECT_TRUE(Drag(session.Screen(before.cx - 2, before.cy - 2), 60, 40));
  lab::WaitUntil([&] { return session.Client().cx != before.cx; }, 3000);
  const SIZE resized = session.Client();
  std::printf("  client %ldx%ld -> %ldx%ld by the corner\n", before.cx, before.cy, resized.cx, resized.cy);
  EXPECT_EQ(resized.cx - before.cx, 60L);
  EXPECT_EQ(resized.cy - before.cy, 40L);
  EXPECT_EQ(OuterRect(frame).left, moved.left);

  // The left edge: the window grows to the left, its right edge stays.
  const RECT beforeLeft = OuterRect(frame);
  EXPECT_TRUE(Drag(session.Screen(1, resized.cy / 2), -40, 0));
  lab::WaitUntil([&] { return OuterRect(frame).left != beforeLeft.left; }, 3000);
  const RECT afterLeft = OuterRect(frame);
  PrintRect("after the left edge", afterLeft);
  EXPECT_EQ(afterLeft.left - beforeLeft.left, -40L);
  EXPECT_EQ(afterLeft.right, beforeLeft.right);
  EXPECT_TRUE(session.WaitFor(
      [&](const GameSnapshot& s) {
        return s.imageWidth == session.Client().cx && s.imageHeight == session.Client().cy;
      },
      3000));

  lab::PumpMessages(200);
  EXPECT_TRUE(game.IsForeground());
  const size_t keysBefore = game.Keys().size();
  EXPECT_TRUE(Pointer("key k"));
  EXPECT_TRUE(lab::WaitUntil([&] { return game.Keys().size() > keysBefore; }, 3000));

  // The map keeps its own presses: one inside reaches the game.
  session.Game().ClearReceived();
  EXPECT_TRUE(session.Press(session.Screen(200, 150)));
  EXPECT_TRUE(session.WaitFor(
      [](const GameSnapshot& s) { return !OfKind(s.received, InputEventKind::LeftDown).empty(); }, 3000));
}

TEST(E2eScreen, FullScreenCoversTheMonitorWithTheMapTopmostAndComesBackToWhereTheWindowStood) {
  PlaceWindow();
  Session session;
  ASSERT_TRUE(session.Ready());
  const HWND frame = session.Frame();
  const RECT screen = Screen();
  for (const bool maximized : {false, true}) {
    std::printf("  %s:\n", maximized ? "maximised" : "restored");
    if (maximized) {
      ShowWindow(frame, SW_MAXIMIZE);
      EXPECT_TRUE(lab::WaitUntil([&] { return IsZoomed(frame) != FALSE; }, 3000));
    }
    const RECT stood = SettledRect(frame);
    PrintRect("stood", stood);
    EXPECT_TRUE(Switch(session, kFullScreen, [&] { return CoversScreen(session); }));
    PrintRect("full screen client", ClientOnScreen(frame));
    EXPECT_TRUE(CoversScreen(session));
    EXPECT_TRUE(Topmost(frame));
    EXPECT_TRUE(Checked(frame, kFullScreen));
    EXPECT_TRUE(session.WaitFor(
        [&](const GameSnapshot& s) { return s.imageWidth == screen.right && s.imageHeight == screen.bottom; }, 3000));
    // The map reaches the monitor's top corners, the toolbar its bottom ones.
    lab::Image shot;
    lab::PumpMessages(300);
    EXPECT_TRUE(lab::Screenshot(0, 0, screen.right, screen.bottom, shot));
    const POINT top[] = {{2, 2}, {screen.right - 3, 2}};
    const POINT bottom[] = {{2, screen.bottom - 3}, {screen.right - 3, screen.bottom - 3}};
    for (const POINT& p : top) {
      std::printf("  corner (%ld,%ld): %06X\n", p.x, p.y, shot.At(p.x, p.y));
      EXPECT_GT(Brightest(shot.At(p.x, p.y)), 80);
    }
    for (const POINT& p : bottom) {
      std::printf("  corner (%ld,%ld): %06X\n", p.x, p.y, shot.At(p.x, p.y));
      EXPECT_TRUE(lab::ColourNear(shot.At(p.x, p.y), kToolbarGrey, 8));
    }

    // Where it stood, once the window manager has placed it there too.
    EXPECT_TRUE(Switch(session, kFullScreen, [&] { return SameRect(OuterRect(frame), stood) && HasCaption(frame); }));
    const RECT back = OuterRect(frame);
    PrintRect("back", back);
    EXPECT_TRUE(SameRect(back, stood));
    EXPECT_EQ(IsZoomed(frame) != FALSE, maximized);
    EXPECT_FALSE(Topmost(frame));  // Always on Top is off
    EXPECT_FALSE(Checked(frame, kFullScreen));
  }
  ShowWindow(frame, SW_RESTORE);
  lab::WaitUntil([&] { return IsZoomed(frame) == FALSE; }, 3000);
  lab::PumpMessages(300);

  // With Always on Top on, the window stays topmost after full screen.
  EXPECT_TRUE(Switch(session, fixture::kAlwaysOnTopCommand, [&] { return Topmost(frame); }));
  EXPECT_TRUE(Switch(session, kFullScreen, [&] { return CoversScreen(session); }));
  EXPECT_TRUE(
      Switch(session, fixture::kAlwaysOnTopCommand, [&] { return !Checked(frame, fixture::kAlwaysOnTopCommand); }));
  EXPECT_TRUE(Topmost(frame));  // full screen holds it
  EXPECT_TRUE(Switch(session, kFullScreen, [&] { return !CoversScreen(session); }));
  EXPECT_FALSE(Topmost(frame));
}

namespace {

// The restored rectangle the system keeps, in screen coordinates (the lab's one monitor has its work
// area at the screen's origin, so workspace and screen coordinates agree).
RECT RestoredRect(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  return placement.rcNormalPosition;
}

// By the item's place, which stays whatever its id.
bool Greyed(HWND window, int position) {
  return (GetMenuState(GetSystemMenu(window, FALSE), position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
}
int PositionOf(HWND window, UINT command) {
  HMENU menu = GetSystemMenu(window, FALSE);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuItemID(menu, i) == command) return i;
  }
  return -1;
}

// The window's system menu as the player opens it (Alt+Space): whether Maximize, Restore and Minimize
// are greyed while it is shown. The menu runs on the window's thread and is closed again.
struct MenuGreying {
  bool shown = false, maximize = false, restore = false, minimize = false;
};
MenuGreying OpenSystemMenu(HWND window, int maximizeAt, int restoreAt, int minimizeAt) {
  MenuGreying seen;
  PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  HWND popup = nullptr;
  seen.shown = lab::WaitUntil(
      [&] { return (popup = FindWindowW(L"#32768", nullptr)) != nullptr && IsWindowVisible(popup); }, 3000);
  if (seen.shown) {
    seen.maximize = Greyed(window, maximizeAt);
    seen.restore = Greyed(window, restoreAt);
    seen.minimize = Greyed(window, minimizeAt);
  }
  PostMessageW(window, WM_CANCELMODE, 0, 0);
  lab::WaitUntil([&] { return FindWindowW(L"#32768", nullptr) == nullptr || !IsWindowVisible(popup); }, 3000);
  return seen;
}

void SystemCommand(HWND window, WPARAM command) { PostMessageW(window, WM_SYSCOMMAND, command, 0); }

}  // namespace

TEST(E2eScreen, FullScreenRefusesMaximizeAndRestoreAllowsMinimizeAndAlwaysLeavesToWhereTheWindowStood) {
  // How the window leaves: at once; after a minimise and a restore (which comes back full screen);
  // or while minimised, to be restored afterwards.
  enum class Way { Directly, AfterMinimiseAndRestore, WhileMinimised };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"directly", Way::Directly},
              {"after a minimise and a restore", Way::AfterMinimiseAndRestore},
              {"while minimised", Way::WhileMinimised}};
  for (const bool maximized : {false, true}) {
    for (const auto& w : ways) {
      std::printf("  %s, leaving %s:\n", maximized ? "maximised" : "restored", w.name);
      // A window of its own for each case: the window manager remembers sizes of its own.
      PlaceWindow();
      Session session;
      ASSERT_TRUE(session.Ready());
      const HWND frame = session.Frame();
      if (maximized) {
        ShowWindow(frame, SW_MAXIMIZE);
        EXPECT_TRUE(lab::WaitUntil([&] { return IsZoomed(frame) != FALSE; }, 3000));
      }
      const RECT stood = SettledRect(frame);
      const RECT restored = RestoredRect(frame);
      const int maximizeAt = PositionOf(frame, SC_MAXIMIZE), restoreAt = PositionOf(frame, SC_RESTORE),
                minimizeAt = PositionOf(frame, SC_MINIMIZE);
      EXPECT_TRUE(maximizeAt >= 0 && restoreAt >= 0 && minimizeAt >= 0);
      EXPECT_TRUE(Switch(session, kFullScreen, [&] { return CoversScreen(session); }));

      const MenuGreying menu = OpenSystemMenu(frame, maximizeAt, restoreAt, minimizeAt);
      EXPECT_TRUE(menu.shown);
      EXPECT_TRUE(menu.maximize);
      EXPECT_TRUE(menu.restore);
      EXPECT_FALSE(menu.minimize);
      // Maximize and Restore, as the menu or the keyboard would send them, change nothing.
      for (const WPARAM command : {WPARAM{SC_MAXIMIZE}, WPARAM{SC_RESTORE}}) SystemCommand(frame, command);
      EXPECT_TRUE(lab::HoldsFor([&] { return CoversScreen(session) && Checked(frame, kFullScreen); }, 3000));

      if (w.way != Way::Directly) {
        SystemCommand(frame, SC_MINIMIZE);
        EXPECT_TRUE(lab::WaitUntil([&] { return IsIconic(frame) != FALSE; }, 3000));
        lab::PumpMessages(300);
        EXPECT_EQ(PositionOf(frame, SC_RESTORE), restoreAt);  // the player's way back
      }
      if (w.way == Way::AfterMinimiseAndRestore) {
        SystemCommand(frame, SC_RESTORE);
        EXPECT_TRUE(lab::WaitUntil([&] { return !IsIconic(frame) && CoversScreen(session); }, 3000));
        EXPECT_TRUE(Topmost(frame));
        EXPECT_TRUE(Checked(frame, kFullScreen));
        lab::PumpMessages(300);
      }
      if (w.way == Way::WhileMinimised) {
        SystemCommand(frame, kFullScreen);
        EXPECT_TRUE(lab::WaitUntil([&] { return !Checked(frame, kFullScreen) && HasCaption(frame); }, 3000));
        EXPECT_NE(IsIconic(frame), FALSE);
        PrintRect("restored while minimised", RestoredRect(frame));
        EXPECT_TRUE(SameRect(RestoredRect(frame), restored));
        SystemCommand(frame, SC_RESTORE);
        // Where a window restored from minimised stands is the window manager's to say here: openbox
        // may put back the size it knew before the minimise, the full screen's. What the window sets
        // itself is checked above, while minimised; restored, it is maximised or not as it was.
        EXPECT_TRUE(lab::WaitUntil([&] { return !IsIconic(frame) && (IsZoomed(frame) != FALSE) == maximized; }, 8000));
        SettledRect(frame);
      } else {
        EXPECT_TRUE(Switch(session, kFullScreen, [&] { return SameRect(OuterRect(frame), stood); }));
      }
      lab::PumpMessages(300);
      PrintRect("back", OuterRect(frame));
      if (w.way != Way::WhileMinimised) {
        EXPECT_TRUE(SameRect(OuterRect(frame), stood));
        EXPECT_TRUE(SameRect(RestoredRect(frame), restored));
      }
      EXPECT_EQ(IsZoomed(frame) != FALSE, maximized);
      EXPECT_TRUE(HasCaption(frame));
      EXPECT_FALSE(Checked(frame, kFullScreen));
      EXPECT_EQ(PositionOf(frame, SC_RESTORE), restoreAt);
      // Sized by the player again: Maximize is the system's when restored, Restore when maximised.
      SystemCommand(frame, maximized ? SC_RESTORE : SC_MAXIMIZE);
      EXPECT_TRUE(lab::WaitUntil([&] { return (IsZoomed(frame) != FALSE) != maximized; }, 3000));
      if (maximized && w.way != Way::WhileMinimised) {
        EXPECT_TRUE(lab::WaitUntil([&] { return SameRect(OuterRect(frame), restored); }, 3000));
      }
      // And a close saves what the window is now.
      SettledRect(frame);
      const bool zoomedNow = IsZoomed(frame) != FALSE;
      PostMessageW(frame, WM_CLOSE, 0, 0);
      EXPECT_TRUE(lab::WaitUntil([&] { return !session.LoopRunning(); }, 3000));
      EXPECT_EQ(fixture::SettingsLine("windowMaximized"), std::string("windowMaximized=") + (zoomedNow ? "1" : "0"));
      EXPECT_EQ(fixture::SettingsLine("fullScreen"), "fullScreen=0");
    }
  }
}

// borderless switched while maximised keeps the restored rectangle a restored window's switch would
// leave: nothing round the map, and the frame round it again when it comes back
TEST(E2eScreen, BorderlessSwitchedWhileMaximisedKeepsTheRestoredRectangleARestoredWindowsSwitchWouldLeave) {
  PlaceWindow();
  Session session;
  ASSERT_TRUE(session.Ready());
  const HWND frame = session.Frame();
  SettledRect(frame);
  const RECT map = ClientOnScreen(frame);
  const RECT framed = RestoredRect(frame);
  PrintRect("map", map);
  SystemCommand(frame, SC_MAXIMIZE);
  EXPECT_TRUE(lab::WaitUntil([&] { return IsZoomed(frame) != FALSE; }, 3000));
  SettledRect(frame);

  for (const bool borderless : {true, false, true}) {
    EXPECT_TRUE(Switch(session, kBorderless, [&] { return HasCaption(frame) != borderless; }));
    EXPECT_NE(IsZoomed(frame), FALSE);
    PrintRect(borderless ? "restored rectangle without borders" : "restored rectangle with the frame back",
              RestoredRect(frame));
    EXPECT_TRUE(SameRect(RestoredRect(frame), borderless ? map : framed));
  }
  // And a close saves the map's rectangle as the borderless window's restored one.
  SettledRect(frame);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return !session.LoopRunning(); }, 3000));
  EXPECT_EQ(fixture::SettingsLine("windowX"), "windowX=" + std::to_string(map.left));
  EXPECT_EQ(fixture::SettingsLine("windowY"), "windowY=" + std::to_string(map.top));
  EXPECT_EQ(fixture::SettingsLine("windowWidth"), "windowWidth=" + std::to_string(map.right - map.left));
  EXPECT_EQ(fixture::SettingsLine("windowHeight"), "windowHeight=" + std::to_string(map.bottom - map.top));
  EXPECT_EQ(fixture::SettingsLine("windowMaximized"), "windowMaximized=1");
}

TEST(E2eScreen, ADoubleClickOnTheToolbarsEmptyPartSwitchesFullScreenOnAndOff) {
  PlaceWindow();
  Session session;
  ASSERT_TRUE(session.Ready());
  const HWND frame = session.Frame();
  const RECT stood = OuterRect(frame);
  const POINT grip = GripPoint(session);
  EXPECT_TRUE(Pointer("mousemove %ld %ld sleep 0.2 click --repeat 2 --delay 80 1", grip.x, grip.y));
  EXPECT_TRUE(lab::WaitUntil([&] { return CoversScreen(session); }, 3000));
  lab::PumpMessages(500);
  session.Frames(3);
  EXPECT_TRUE(Checked(frame, kFullScreen));
  const POINT gripNow = GripPoint(session);
  EXPECT_TRUE(Pointer("mousemove %ld %ld sleep 0.2 click --repeat 2 --delay 80 1", gripNow.x, gripNow.y));
  EXPECT_TRUE(lab::WaitUntil([&] { return SameRect(OuterRect(frame), stood); }, 3000));
  PrintRect("back", OuterRect(frame));
  // A double click on the map is the game's: two presses and two releases, no switch.
  lab::PumpMessages(300);
  session.Frames(3);
  session.Game().ClearReceived();
  const POINT map = session.Screen(300, 200);
  EXPECT_TRUE(Pointer("mousemove %ld %ld sleep 0.2 click --repeat 2 --delay 80 1", map.x, map.y));
  EXPECT_TRUE(session.WaitFor(
      [](const GameSnapshot& s) { return OfKind(s.received, InputEventKind::LeftUp).size() == 2; }, 3000));
  EXPECT_TRUE(lab::HoldsFor([&] { return !CoversScreen(session); }, 3000));
}

TEST(E2eScreen, AWindowClosedInFullScreenSavesItsOwnPlaceAndReopensInFullScreen) {
  PlaceWindow();
  RECT stood{};
  {
    Session session;
    ASSERT_TRUE(session.Ready());
    stood = OuterRect(session.Frame());
    EXPECT_TRUE(Switch(session, kFullScreen, [&] { return CoversScreen(session); }));
    PostMessageW(session.Frame(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(lab::WaitUntil([&] { return !session.LoopRunning(); }, 3000));
  }
  EXPECT_EQ(fixture::SettingsLine("windowX"), "windowX=" + std::to_string(stood.left));
  EXPECT_EQ(fixture::SettingsLine("windowY"), "windowY=" + std::to_string(stood.top));
  EXPECT_EQ(fixture::SettingsLine("windowWidth"), "windowWidth=" + std::to_string(stood.right - stood.left));
  EXPECT_EQ(fixture::SettingsLine("fullScreen"), "fullScreen=1");
  std::printf("  saved %s %s %s\n", fixture::SettingsLine("windowX").c_str(), fixture::SettingsLine("windowY").c_str(),
              fixture::SettingsLine("fullScreen").c_str());

  Session again;
  ASSERT_TRUE(again.Ready());
  const HWND frame = again.Frame();
  EXPECT_TRUE(CoversScreen(again));
  EXPECT_TRUE(Topmost(frame));
  EXPECT_TRUE(Checked(frame, kFullScreen));
  const RECT screen = Screen();
  EXPECT_TRUE(again.WaitFor(
      [&](const GameSnapshot& s) { return s.imageWidth == screen.right && s.imageHeight == screen.bottom; }, 3000));
  EXPECT_TRUE(Switch(again, kFullScreen, [&] { return !CoversScreen(again); }));
  PrintRect("back", OuterRect(frame));
  EXPECT_TRUE(SameRect(OuterRect(frame), stood));
}

TEST(E2eScreen, FullScreenWhosePlaceLiesOffEveryMonitorOpensOnTheNearestAndCoversItAgainAfterADisplayChange) {
  fixture::WriteSettings("windowX=4000\r\nwindowY=3000\r\nwindowWidth=800\r\nwindowHeight=560\r\nfullScreen=1\r\n");
  Session session;
  ASSERT_TRUE(session.Ready());
  const HWND frame = session.Frame();
  EXPECT_TRUE(CoversScreen(session));
  // As if the monitor it stood on had gone: the system leaves it off the screen and says so.
  SetWindowPos(frame, nullptr, 3000, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
  lab::PumpMessages(200);
  SendMessageW(frame, WM_DISPLAYCHANGE, 24, MAKELPARAM(1280, 800));
  EXPECT_TRUE(lab::WaitUntil([&] { return CoversScreen(session); }, 3000));
  // Where it goes when it leaves is the window manager's to say here: a full-screen window's move,
  // such as the one above, becomes the place it restores. (The rule itself: the native tables of
  // ReturnFromFullScreen.)
  EXPECT_TRUE(Switch(session, kFullScreen, [&] { return !CoversScreen(session) && HasCaption(frame); }));
  PrintRect("client back", ClientOnScreen(frame));
}

TEST(E2eScreen, EachItemOfTheOverlaysWindowMenuSwitchesItsModeAsTheSystemMenuDoes) {
  PlaceWindow();
  Session session;
  ASSERT_TRUE(session.Ready());
  const HWND frame = session.Frame();
  struct Item {
    const char* name;
    UINT command;
    bool checkedAfter;  // Keep Game Focus starts on, the others off
    std::function<bool()> switched;
  };
  const Item items[] = {
      {"Always on Top", fixture::kAlwaysOnTopCommand, true, [&] { return Topmost(frame); }},
      {"Keep Game Focus", fixture::kKeepGameFocusCommand, false,
       [&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0; }},
      {"Borderless", kBorderless, true, [&] { return !HasCaption(frame); }},
      {"Full Screen", kFullScreen, true, [&] { return CoversScreen(session); }},
  };
  for (size_t i = 0; i < 4; ++i) {
    std::printf("  %s:\n", items[i].name);
    EXPECT_FALSE(items[i].switched());
    Menu popup, window;
    EXPECT_TRUE(OpenSettings(session, popup));
    // "Window" is the row before the remote view's, the popup's last.
    EXPECT_EQ(popup.rows.size(), kSettingsPopupRows);
    if (popup.rows.size() != kSettingsPopupRows || !OpenSubmenu(session, popup, kWindowMenuRow, window)) {
      EXPECT_TRUE(false);
      continue;
    }
    // "Opacity" comes first and "Click Through" last; the four switches lie between.
    EXPECT_EQ(window.rows.size(), size_t{6});
    if (window.rows.size() != 6) continue;
    const POINT row = window.Row(i + 1);
    EXPECT_TRUE(session.Press(session.Screen(row.x, row.y)));
    // A loaded machine may take seconds to move a window to the whole monitor; the wait ends with it.
    EXPECT_TRUE(lab::WaitUntil(items[i].switched, 10000));
    EXPECT_EQ(Checked(frame, items[i].command), items[i].checkedAfter);
    lab::PumpMessages(300);
    session.Frames(3);
  }
  // Saved as the system menu's switches are.
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(lab::WaitUntil([&] { return !session.LoopRunning(); }, 3000));
  for (const char* line : {"alwaysOnTop=1", "keepGameFocus=0", "borderless=1", "fullScreen=1"}) {
    const std::string key(line, std::string(line).find('='));
    if (fixture::SettingsLine(key) != line) std::printf("  saved \"%s\"\n", fixture::SettingsLine(key).c_str());
    EXPECT_EQ(fixture::SettingsLine(key), line);
  }
}

TEST(E2eScreen, TouchKeepsTheGamesKeyboardWMPOINTERACTIVATENeverActivatesWhileKeepGameFocusIsOn) {
  PlaceWindow();
  Session session;
  ASSERT_TRUE(session.Ready());
  const HWND frame = session.Frame();
  const HWND content = fixture::ContentWindowOf(frame);
  const LPARAM at = MAKELPARAM(400, 300);
  const WPARAM pointer = MAKEWPARAM(1, 0);
  EXPECT_EQ(SendMessageW(frame, WM_POINTERACTIVATE, pointer, at), LRESULT{PA_NOACTIVATE});
  EXPECT_EQ(SendMessageW(content, WM_POINTERACTIVATE, pointer, at), LRESULT{PA_NOACTIVATE});
  EXPECT_TRUE(Switch(session, fixture::kKeepGameFocusCommand,
                     [&] { return (GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0; }));
  EXPECT_TRUE(SendMessageW(content, WM_POINTERACTIVATE, pointer, at) != LRESULT{PA_NOACTIVATE});
  // A pointer the system does not know (none is, under Wine) goes to default processing: no record.
  session.Game().ClearReceived();
  for (UINT message : {WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP}) SendMessageW(content, message, pointer, at);
  EXPECT_TRUE(lab::HoldsFor([&] { return session.Snap().received.empty(); }, 1000));
}
