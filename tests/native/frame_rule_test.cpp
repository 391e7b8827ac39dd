// The rule every path asks before a window's frame is composed: its conditions for the render event
// and the game's question alike, the answers given to the game, each honoured by one event, and who a
// frame is for (the player, or the remote view's viewers alone while the window cannot be seen).
#include "plugin/frame_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace orvik;

namespace {

constexpr int64_t kMs = 1000000;
const int64_t kInterval = FrameIntervalNs(0, 60000);

// The platform's answers, set by each test: a clock that only moves when told, and whether the window
// is in sight. The chain offers no latency object, so the gate lets every frame through.
int64_t gNow = 0;
bool gSeen = true;
int64_t FakeNow() { return gNow; }
bool FakeSight(WindowState&, int64_t) { return gSeen; }
bool NoSignal(void*) { return false; }
constexpr FramePlatform kFake{&FakeNow, &FakeSight, &NoSignal};

class FrameRule : public ::testing::Test {
 protected:
  FrameRule() {
    gNow = 1000 * kMs;
    gSeen = true;
    state_.frameTexture.HandOver(&texture_);
  }
  ~FrameRule() override { state_.frameTexture.HandOver(nullptr); }

  // The game's question at `at`.
  bool Ask(int64_t at) {
    gNow = at;
    return AnswerFrameDue(state_, kFake);
  }
  // A render event at `at` whose frame, when taken, ends as `outcome`; true when it was taken.
  bool Event(int64_t at, FrameOutcome outcome = FrameOutcome::Presented) {
    gNow = at;
    const std::optional<FrameTicket> ticket = TakeRenderFrame(state_, kFake);
    if (ticket) FrameDone(state_, *ticket, outcome);
    return ticket.has_value();
  }
  // Ten events at the rate, each composed by the schedule, so that the schedule knows the game's pace;
  // returns the time of the next one.
  int64_t RunAtTheRate() {
    int64_t at = gNow;
    for (int k = 0; k < 10; ++k, at += kInterval) EXPECT_TRUE(Event(at)) << k;
    return at;
  }

  WindowState state_;
  int texture_ = 0;
};

TEST_F(FrameRule, EveryConditionRefusesTheRenderEventAndTheQuestionAlike) {
  const struct {
    const char* name;
    void (*apply)(WindowState&);
  } cases[] = {
      {"closed", [](WindowState& s) { s.windowOpen.store(false); }},
      {"no width", [](WindowState& s) { s.clientWidth.store(0); }},
      {"no height", [](WindowState& s) { s.clientHeight.store(0); }},
      {"in a size or move", [](WindowState& s) { s.inSizeMove.store(true); }},
      {"letting its chain go", [](WindowState& s) { s.swapChainReleasePending.store(true); }},
      {"out of sight", [](WindowState&) { gSeen = false; }},
  };
  for (const auto& c : cases) {
    WindowState state;
    int texture = 0;
    state.frameTexture.HandOver(&texture);
    gSeen = true;
    EXPECT_TRUE(FrameWanted(state, &FakeSight, gNow)) << c.name;
    c.apply(state);
    EXPECT_FALSE(FrameWanted(state, &FakeSight, gNow)) << c.name;
    EXPECT_FALSE(AnswerFrameDue(state, kFake)) << c.name;
    EXPECT_FALSE(TakeRenderFrame(state, kFake).has_value()) << c.name;
    state.frameTexture.HandOver(nullptr);
  }
  gSeen = true;
  // With nothing to show the event is refused, but the game is told to draw the frame that brings it.
  state_.frameTexture.HandOver(nullptr);
  EXPECT_FALSE(Event(gNow));
  EXPECT_TRUE(Ask(gNow));
}

// A render thread two frames behind: the game asks twice before either event comes.
TEST_F(FrameRule, TwoAnswersOutstandingAreEachHonouredByOneOfTheNextEventsInOrderAndAThirdQuestionIsFalse) {
  const int64_t t = RunAtTheRate();
  EXPECT_TRUE(Ask(t));
  EXPECT_TRUE(Ask(t + kInterval));
  const int64_t third = t + kInterval + kInterval * 6 / 10;
  EXPECT_TRUE(state_.schedule.Lock()->IsDue(third));  // due by the schedule: false only for the two outstanding
  EXPECT_FALSE(Ask(third));
  EXPECT_TRUE(Event(third + kMs));
  EXPECT_TRUE(Event(third + 2 * kMs));
  EXPECT_FALSE(Event(third + 3 * kMs));  // the game paces the window, and has no answer left
}

TEST_F(FrameRule, AQuestionWhileAFrameIsComposedIsFalseAndDoesNotPushTheScheduleAhead) {
  const int64_t t = RunAtTheRate();
  gNow = t;
  const std::optional<FrameTicket> ticket = TakeRenderFrame(state_, kFake);
  ASSERT_TRUE(ticket.has_value());
  EXPECT_FALSE(Ask(t + kMs));  // the frame on its way has the slot
  FrameDone(state_, *ticket, FrameOutcome::Presented);
  EXPECT_FALSE(Event(t + 2 * kMs));
  EXPECT_TRUE(Ask(t + kInterval));  // the next slot, one interval on, not two
  EXPECT_TRUE(Event(t + kInterval + kMs));
}

TEST_F(FrameRule, AnAnswerNoEventFollowsExpiresAndOneWhoseEventIsRefusedExpiresWithIt) {
  int64_t t = RunAtTheRate();
  // The game skipped both events: two intervals after the newer answer both are gone.
  EXPECT_TRUE(Ask(t));
  EXPECT_TRUE(Ask(t + kInterval));
  t += 3 * kInterval + kMs;
  EXPECT_TRUE(Ask(t));
  EXPECT_TRUE(Event(t + kMs));
  EXPECT_FALSE(Event(t + 2 * kMs));  // an expired answer would have let this one through

  const struct {
    const char* name;
    bool refusedInTheFrame;  // the frame was taken, then composed nothing (a lost device, say)
  } cases[] = {{"minimised meanwhile", false}, {"the device lost in the frame", true}};
  for (const auto& c : cases) {
    t += 2 * kInterval;
    EXPECT_TRUE(Ask(t)) << c.name;
    if (c.refusedInTheFrame) {
      EXPECT_TRUE(Event(t + kMs, FrameOutcome::NotComposed)) << c.name;
    } else {
      gSeen = false;
      EXPECT_FALSE(Event(t + kMs)) << c.name;
      gSeen = true;
    }
    EXPECT_FALSE(Event(t + 2 * kMs)) << c.name;  // the answer went with that event
    EXPECT_TRUE(Ask(t + 3 * kMs)) << c.name;     // and its slot came back
    EXPECT_TRUE(Event(t + 4 * kMs)) << c.name;
  }
}

TEST_F(FrameRule, AFrameThatReachesNothingLeavesTheNextEventDue) {
  const int64_t t = RunAtTheRate();
  EXPECT_TRUE(Event(t, FrameOutcome::StillDrawing));
  EXPECT_TRUE(Event(t + kMs, FrameOutcome::PresentFailed));
  EXPECT_TRUE(Event(t + 2 * kMs));
  EXPECT_FALSE(Event(t + 3 * kMs));
}

// A game at 144 frames a second that asks at the start of each frame and issues every frame's event,
// which its render thread handles a frame later.
TEST_F(FrameRule, A144FrameGameWithItsRenderThreadOneFrameBehindGetsTheRateEachAnswerWithOneComposedEvent) {
  constexpr int kSeconds = 10;
  constexpr int64_t kGameFrame = 1000 * kMs / 144;
  int trueAnswers = 0;
  int composed = 0;
  int composedSinceAnswer = 1;
  int answersWithOtherThanOneEvent = 0;
  const int64_t start = gNow;
  for (int k = 0; k < 144 * kSeconds; ++k) {
    const int64_t frameStart = start + k * kGameFrame;
    if (Ask(frameStart)) {
      if (composedSinceAnswer != 1) ++answersWithOtherThanOneEvent;
      composedSinceAnswer = 0;
      ++trueAnswers;
    }
    if (k > 0 && Event(frameStart + kMs)) {  // the previous frame's event
      ++composed;
      ++composedSinceAnswer;
    }
  }
  EXPECT_GE(trueAnswers, 58 * kSeconds);
  EXPECT_LE(trueAnswers, 62 * kSeconds);
  EXPECT_EQ(composed, trueAnswers);
  EXPECT_EQ(answersWithOtherThanOneEvent, 0);
}

bool Seen(WindowState&, int64_t) { return true; }
bool Unseen(WindowState&, int64_t) { return false; }

TEST(FrameRuleOnlookers, ViewersAreAReasonToComposeWhereverTheWindowIs) {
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

TEST(FrameRuleOnlookers, OnlyViewersGetTheirRateNeverFasterThanTheWindowsOwn) {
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
