// Two demo windows side by side, both rendering in turn on the one render thread, driven with the real
// pointer under a window manager: each window's follow button, gear and compass answer in that window
// only, a popup left open in one stays there while the other is used, and a window closed with its
// popup open takes the popup with it.
#include <windows.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "e2e_fixture.h"

using namespace e2e;

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 400;

// A demo game whose window stands at (x, y) on the screen, its map shown there.
std::unique_ptr<Session> OpenAt(const wchar_t* caption, int x, int y) {
  DemoOptions options;
  options.caption = caption;
  options.width = kWidth;
  options.height = kHeight;
  auto session = std::make_unique<Session>(options);
  if (!session->Ready()) return session;
  const HWND frame = session->Frame();
  SetWindowPos(frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  lab::WaitUntil(
      [&] {
        RECT r{};
        GetWindowRect(frame, &r);
        return r.left == x && r.top == y;
      },
      2000);
  lab::PumpMessages(200);
  session->Frames(3);
  return session;
}

struct Pair {
  std::unique_ptr<Session> left, right;
  bool Ready() const { return left && right && left->Ready() && right->Ready(); }
};
Pair OpenPair() {
  fixture::ClearSettings();
  Pair pair;
  pair.left = OpenAt(L"Ostvale - first map", 20, 60);
  pair.right = OpenAt(L"Ostvale - second map", 660, 60);
  return pair;
}

size_t CommandsOf(Session& session, OverlayCommand code) {
  return CommandArguments(session.Snap().received, code).size();
}
size_t AnyCommands(Session& session) { return OfKind(session.Snap().received, InputEventKind::Command).size(); }

// Counts the frames a window showed from its construction on: the other window renders meanwhile.
class FramesMeanwhile {
 public:
  explicit FramesMeanwhile(Session& session) : session_(session), start_(session.Snap().frames) {}
  long long Count() { return session_.Snap().frames - start_; }

 private:
  Session& session_;
  long long start_;
};

// No popup appeared in the window since `before` was taken.
bool NoNewPopup(Session& session, const lab::Image& before) {
  lab::Image now;
  if (!SettledShot(session, now)) return false;
  const Box box = NewDarkBox(before, now, session.Client().cy - kToolbarRows);
  if (!box.Empty()) PrintBox("a popup where none belongs", box, {});
  return box.Empty();
}

bool PopupShows(Session& session, const Menu& popup) {
  lab::Image now;
  if (!SettledShot(session, now)) return false;
  const double share = DarkShare(now, popup.box, session.Client().cy - kToolbarRows);
  std::printf("  %.0f%% of the popup's place is dark\n", share * 100);
  return share > 0.8;
}

// A press on the map, away from the overlay: closes an open popup.
bool PressMap(Session& session) { return session.Press(session.Screen(40, 200)); }

// Two clicks on the follow button: the game follows the player, then stops, so that its map stands
// still again for the shots that look for popups. True when the game got both commands.
bool FollowOnAndOff(Session& session) {
  session.Game().ClearReceived();
  const POINT follow = session.FollowButton();
  bool followed = false;
  for (int press = 0; press < 2; ++press) {
    if (!session.Press(session.Screen(follow.x, follow.y))) return false;
    lab::PumpMessages(200);
    session.Frames(2);
    if (press == 0) followed = session.Snap().followPlayer;
  }
  const size_t commands = CommandsOf(session, OverlayCommand::ToggleFollowPlayer);
  if (commands != 2 || !followed) std::printf("  follow: %zu commands, followed %d\n", commands, followed);
  return commands == 2 && followed && !session.Snap().followPlayer;
}

const char* Name(const Pair& pair, const Session* session) { return session == pair.left.get() ? "left" : "right"; }

// The pair as (window under test, the other one): the left window first, then the right.
std::array<std::pair<Session*, Session*>, 2> InTurn(const Pair& pair) {
  return {{{pair.left.get(), pair.right.get()}, {pair.right.get(), pair.left.get()}}};
}

}  // namespace

TEST(E2eWindows, EachWindowsFollowButtonAndGearAnswerInThatWindowOnlyWhileTheOtherRenders) {
  Pair pair = OpenPair();
  ASSERT_TRUE(pair.Ready());
  for (auto [self, other] : InTurn(pair)) {
    std::printf("  the %s window\n", Name(pair, self));
    lab::Image otherBefore;
    EXPECT_TRUE(other->ShotOfClient(otherBefore));
    self->Game().ClearReceived();
    other->Game().ClearReceived();
    FramesMeanwhile meanwhile(*other);

    Menu popup;
    EXPECT_TRUE(OpenSettings(*self, popup));
    EXPECT_EQ(popup.rows.size(), kSettingsPopupRows);
    EXPECT_TRUE(NoNewPopup(*other, otherBefore));
    EXPECT_TRUE(PressMap(*self));
    lab::Image closed;
    EXPECT_TRUE(SettledShot(*self, closed));
    EXPECT_LT(DarkShare(closed, popup.box, self->Client().cy - kToolbarRows), 0.2);

    EXPECT_TRUE(FollowOnAndOff(*self));

    EXPECT_EQ(AnyCommands(*other), size_t(0));
    std::printf("  the other window showed %lld frames meanwhile\n", meanwhile.Count());
    EXPECT_GE(meanwhile.Count(), 10);
  }
}

TEST(E2eWindows, ACompassDragInOneWindowTurnsOnlyItsNeedleWhileTheOtherRenders) {
  Pair pair = OpenPair();
  ASSERT_TRUE(pair.Ready());
  for (auto [self, other] : InTurn(pair)) {
    std::printf("  the %s window\n", Name(pair, self));
    const POINT centre = self->CompassCentre();
    lab::Image shot;
    EXPECT_TRUE(other->ShotOfClient(shot));
    const double otherNeedle = NeedleBearing(shot, other->CompassCentre());
    const float otherRotation = other->Snap().view.rotation;

    const POINT start = self->Screen(centre.x, centre.y - 20);
    EXPECT_TRUE(MoveTo(start));
    lab::PumpMessages(300);
    self->Game().ClearReceived();
    other->Game().ClearReceived();
    FramesMeanwhile meanwhile(*other);
    // Round to the lower left: a bearing of about 225.
    const int dx = -24, dy = 24;
    EXPECT_TRUE(self->Drag({start, self->Screen(centre.x - 20, centre.y), self->Screen(centre.x + dx, centre.y + dy)}));
    lab::PumpMessages(100);
    self->Frames(2);

    const float expected = static_cast<float>(std::atan2(float(dx), -float(dy)) * 57.295776f + 360.0f);
    const std::vector<float> rotations = CommandArguments(self->Snap().received, OverlayCommand::SetRotation);
    EXPECT_GE(rotations.size(), 3);
    if (!rotations.empty()) {
      EXPECT_NEAR(rotations.back(), expected, 0.01);
    }
    EXPECT_NEAR(self->Snap().view.rotation, expected, 0.01);

    EXPECT_EQ(AnyCommands(*other), size_t(0));
    EXPECT_EQ(other->Snap().view.rotation, otherRotation);
    EXPECT_TRUE(MoveTo(self->Screen(40, 200)));
    EXPECT_TRUE(SettledShot(*self, shot));
    const double needle = NeedleBearing(shot, centre);
    EXPECT_TRUE(SettledShot(*other, shot));
    const double otherNow = NeedleBearing(shot, other->CompassCentre());
    std::printf("  needle at %.1f (pointer bearing %.1f); the other's at %.1f, before %.1f; %lld frames meanwhile\n",
                needle, expected, otherNow, otherNeedle, meanwhile.Count());
    EXPECT_LT(AngleBetween(needle, expected), 8.0);
    EXPECT_LT(AngleBetween(otherNow, otherNeedle), 3.0);
    EXPECT_GE(meanwhile.Count(), 10);
  }
}

TEST(E2eWindows, APopupLeftOpenInOneWindowStaysOpenThereWhileTheOtherWindowIsClicked) {
  Pair pair = OpenPair();
  ASSERT_TRUE(pair.Ready());
  Session& left = *pair.left;
  Session& right = *pair.right;

  Menu leftPopup;
  EXPECT_TRUE(OpenSettings(left, leftPopup));
  ASSERT_EQ(leftPopup.rows.size(), kSettingsPopupRows);

  // The other window's follow button answers its first click.
  EXPECT_TRUE(FollowOnAndOff(right));
  EXPECT_TRUE(PopupShows(left, leftPopup));

  // Both popups open at once; a choice in the right one closes only that one.
  Menu rightPopup;
  EXPECT_TRUE(OpenSettings(right, rightPopup));
  ASSERT_EQ(rightPopup.rows.size(), kSettingsPopupRows);
  EXPECT_TRUE(PopupShows(left, leftPopup));
  const POINT centre = rightPopup.Row(0);
  EXPECT_TRUE(right.Press(right.Screen(centre.x, centre.y)));
  lab::PumpMessages(200);
  right.Frames(2);
  EXPECT_EQ(CommandsOf(right, OverlayCommand::CenterOnPlayer), size_t(1));
  lab::Image shot;
  EXPECT_TRUE(SettledShot(right, shot));
  EXPECT_LT(DarkShare(shot, rightPopup.box, right.Client().cy - kToolbarRows), 0.2);
  EXPECT_TRUE(PopupShows(left, leftPopup));

  // The popup left open answers a choice of its own.
  left.Game().ClearReceived();
  right.Game().ClearReceived();
  const POINT sync = leftPopup.Row(1);
  EXPECT_TRUE(left.Press(left.Screen(sync.x, sync.y)));
  lab::PumpMessages(200);
  left.Frames(2);
  EXPECT_EQ(CommandsOf(left, OverlayCommand::ToggleSyncRotation), size_t(1));
  EXPECT_TRUE(SettledShot(left, shot));
  EXPECT_LT(DarkShare(shot, leftPopup.box, left.Client().cy - kToolbarRows), 0.2);
  EXPECT_EQ(AnyCommands(right), size_t(0));
}

TEST(E2eWindows, AWindowClosedWithItsPopupOpenTakesItAlongTheOtherWindowAndANewOneAnswerTheirFirstClick) {
  Pair pair = OpenPair();
  ASSERT_TRUE(pair.Ready());
  Session& right = *pair.right;
  Menu popup;
  EXPECT_TRUE(OpenSettings(*pair.left, popup));
  lab::Image rightBefore;
  EXPECT_TRUE(right.ShotOfClient(rightBefore));
  pair.left.reset();  // the game destroys its window with the popup open

  EXPECT_TRUE(NoNewPopup(right, rightBefore));
  EXPECT_TRUE(FollowOnAndOff(right));
  Menu rightPopup;
  EXPECT_TRUE(OpenSettings(right, rightPopup));
  EXPECT_EQ(rightPopup.rows.size(), kSettingsPopupRows);
  EXPECT_TRUE(PressMap(right));

  // A window opened where the closed one stood starts with nothing open.
  std::unique_ptr<Session> third = OpenAt(L"Ostvale - third map", 20, 60);
  ASSERT_TRUE(third->Ready());
  EXPECT_TRUE(FollowOnAndOff(*third));
}
