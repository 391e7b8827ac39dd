// Who a window's frame is for: the player who sees it, the remote view's viewers alone while the
// window cannot be seen (minimised, hidden, off every monitor), or nobody; and the rate of each.
#include <gtest/gtest.h>

#include "frame_rule.h"

namespace orvik {
namespace {

bool Seen(WindowState&, int64_t) { return true; }
bool Unseen(WindowState&, int64_t) { return false; }

TEST(FrameRule, ViewersAreAReasonToComposeWhereverTheWindowIs) {
  const struct {
    const char* what;
    int32_t clientWidth;  // 0: minimised
    bool seen;
    int32_t viewers;
    bool open;
    bool inSizeMove;
    Onlooker who;
  } cases[] = {
      {"seen, no viewer", 800, true, 0, true, false, Onlooker::Player},
      {"seen, a viewer too", 800, true, 1, true, false, Onlooker::Player},
      {"hidden or off every monitor, no viewer", 800, false, 0, true, false, Onlooker::Nobody},
      {"hidden or off every monitor, a viewer", 800, false, 1, true, false, Onlooker::ViewersOnly},
      {"minimised, no viewer", 0, true, 0, true, false, Onlooker::Nobody},
      {"minimised, a viewer", 0, true, 2, true, false, Onlooker::ViewersOnly},
      {"closed, a viewer", 800, true, 1, false, false, Onlooker::Nobody},
      {"in a move, a viewer", 800, true, 1, true, true, Onlooker::Nobody},
  };
  for (const auto& c : cases) {
    WindowState state;
    StoreClientSize(state, 640, 480);
    StoreClientSize(state, c.clientWidth, c.clientWidth > 0 ? 480 : 0);
    state.windowOpen.store(c.open);
    state.inSizeMove.store(c.inSizeMove);
    state.remote.SetViewers(c.viewers, 30);
    EXPECT_EQ(WhoLooks(state, c.seen ? &Seen : &Unseen, 0), c.who) << c.what;
    EXPECT_EQ(FrameWanted(state, c.seen ? &Seen : &Unseen, 0), c.who != Onlooker::Nobody) << c.what;
  }
  // A minimised window's picture keeps the size the window last showed.
  WindowState state;
  StoreClientSize(state, 640, 480);
  StoreClientSize(state, 0, 0);
  EXPECT_EQ(state.pictureWidth.load(), 640);
  EXPECT_EQ(state.pictureHeight.load(), 480);
}

TEST(FrameRule, OnlyViewersGetTheirRateNeverFasterThanTheWindowsOwn) {
  constexpr int64_t kSecond = 1000000000;
  const struct {
    int32_t mapFrameRate;
    int32_t viewersRate;
    Onlooker who;
    int64_t interval;
  } cases[] = {
      {0, 30, Onlooker::Player, kSecond / 60},  // the display's 60 Hz
      {0, 30, Onlooker::ViewersOnly, kSecond / 30},  {0, 15, Onlooker::ViewersOnly, kSecond / 15},
      {15, 30, Onlooker::ViewersOnly, kSecond / 15},  // the window's own rate caps the viewers'
      {30, 15, Onlooker::Player, kSecond / 30},
  };
  for (const auto& c : cases) {
    WindowState state;
    state.mapFrameRate.store(c.mapFrameRate);
    state.display.milliHz.store(60000);
    state.remote.SetViewers(1, c.viewersRate);
    EXPECT_NEAR(static_cast<double>(WantedFrameIntervalNs(state, c.who)), static_cast<double>(c.interval), 1e3)
        << c.mapFrameRate << " " << c.viewersRate;
  }
}

}  // namespace
}  // namespace orvik
