// The event queue: its 256-record limit, the overlay's mouse filter and the exact record bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "event_queue.h"
#include "orvik_api.h"
#include "test_support.h"
#include "window_registry.h"

namespace orvik {
namespace {

InputEvent Mouse(InputEventKind kind, float x = 0.5f) { return {static_cast<int32_t>(kind), x, 0.25f, 0.0f}; }

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    id_ = ORVIK_CreateWindow(u"Map", 800, 600);
    ASSERT_GT(id_, 0);
    state_ = FindWindowState(id_);
  }
  void TearDown() override { ORVIK_DestroyWindow(id_); }
  std::vector<int32_t> PollKinds(int capacity, std::vector<InputEvent>* records = nullptr) {
    std::vector<InputEvent> events(capacity > 0 ? capacity : 1);
    int n = ORVIK_PollInputEvents(id_, events.data(), capacity);
    std::vector<int32_t> kinds;
    for (int i = 0; i < n; ++i) kinds.push_back(events[i].kind == 6 ? 100 + int32_t(events[i].x) : events[i].kind);
    if (records) records->assign(events.begin(), events.begin() + n);
    return kinds;
  }
  testing::GameFolder folder_;
  int32_t id_ = 0;
  WindowStatePtr state_;
};

TEST_F(Queue, HoldsAtMost256AndTakesAgainAfterAPoll) {
  for (int i = 0; i < 300; ++i) PushEvent(*state_, Mouse(InputEventKind::MouseMove, float(i)));
  EXPECT_EQ(state_->eventQueue.Lock()->size(), 256u);
  InputEvent first{};
  EXPECT_EQ(ORVIK_PollInputEvents(id_, &first, 1), 1);
  EXPECT_EQ(first.x, 0.0f);
  PushEvent(*state_, Mouse(InputEventKind::MouseMove, 999.0f));
  std::vector<InputEvent> rest;
  PollKinds(512, &rest);
  ASSERT_EQ(rest.size(), 256u);
  EXPECT_EQ(rest[0].x, 1.0f);
  EXPECT_EQ(rest[254].x, 255.0f);
  EXPECT_EQ(rest[255].x, 999.0f);
}

// Polls take records in bulk: in every chunk size, from every place in the ring, the order holds.
TEST(Ring, TakesInAnyChunkAcrossTheWrapInOrder) {
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{255}, std::size_t{256}, std::size_t{300}}) {
    EventQueue ring;
    std::vector<InputEvent> out(chunk);
    float pushed = 0, expected = 0;
    for (int round = 0; round < 40; ++round) {
      while (ring.Push(Mouse(InputEventKind::MouseMove, pushed))) pushed += 1;
      const std::size_t taken = ring.PopInto(out.data(), chunk / 2 + 1);
      ASSERT_EQ(taken, std::min(chunk / 2 + 1, EventQueue::kCapacity)) << chunk;
      for (std::size_t i = 0; i < taken; ++i) ASSERT_EQ(out[i].x, expected++) << chunk << " round " << round;
      ASSERT_EQ(ring.size(), EventQueue::kCapacity - taken);
    }
  }
}

TEST_F(Queue, WithholdsMouseRecordsWhileTheOverlayHoldsTheMouse) {
  // Kinds as polled: mouse kinds as themselves, commands as 100 + code.
  const struct {
    bool overlayWantsMouse;
    int capacity;
    std::vector<int32_t> polled;
    size_t left;
  } cases[] = {
      {false, 10, {0, 101, 1, 107}, 0},
      {true, 10, {101, 107}, 0},
      {true, 2, {101}, 2},  // the first two taken, the move withheld and lost
      {false, 3, {0, 101, 1}, 1},
      {false, 0, {}, 4},
      {false, -1, {}, 4},
  };
  for (const auto& c : cases) {
    PushEvent(*state_, Mouse(InputEventKind::MouseMove));
    PushCommand(*state_, OverlayCommand::CenterOnPlayer, 0.0f);
    PushEvent(*state_, Mouse(InputEventKind::LeftDown));
    PushCommand(*state_, OverlayCommand::SetRotation, 90.0f);
    state_->overlayWantsMouse.store(c.overlayWantsMouse);
    EXPECT_EQ(PollKinds(c.capacity), c.polled) << "case " << (&c - cases);
    EXPECT_EQ(state_->eventQueue.Lock()->size(), c.left) << "case " << (&c - cases);
    state_->overlayWantsMouse.store(false);
    PollKinds(10);
  }
}

TEST_F(Queue, TwoMovesThenACommandWithCapacityTwoKeepsTheCommand) {
  PushEvent(*state_, Mouse(InputEventKind::MouseMove));
  PushEvent(*state_, Mouse(InputEventKind::MouseMove));
  PushCommand(*state_, OverlayCommand::JumpToLocation, 1.0f);
  state_->overlayWantsMouse.store(true);
  EXPECT_EQ(PollKinds(2), std::vector<int32_t>{});
  EXPECT_EQ(PollKinds(2), std::vector<int32_t>{106});
}

TEST_F(Queue, CommandRecordBytes) {
  PushCommand(*state_, OverlayCommand::JumpToLocation, 3.0f);
  InputEvent event{};
  ASSERT_EQ(ORVIK_PollInputEvents(id_, &event, 1), 1);
  const unsigned char expected[16] = {0x06, 0, 0, 0, 0, 0, 0xc0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&event, expected, 16), 0);
}

TEST_F(Queue, UnknownIdsAndNullArraysWriteNothing) {
  PushCommand(*state_, OverlayCommand::ToggleFollowPlayer, 0.0f);
  InputEvent untouched{42, 1, 2, 3};
  for (int32_t id : {0, -1, id_ + 1000}) EXPECT_EQ(ORVIK_PollInputEvents(id, &untouched, 1), 0);
  EXPECT_EQ(untouched.kind, 42);
  EXPECT_EQ(ORVIK_PollInputEvents(id_, nullptr, 5), 0);
  EXPECT_EQ(state_->eventQueue.Lock()->size(), 1u);
}

}  // namespace
}  // namespace orvik
