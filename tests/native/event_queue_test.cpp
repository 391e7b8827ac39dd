// The event queue: its 256-record limit and what a full queue gives up, the game's records handed
// over and the overlay's never queued, and the exact record bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debug_lines.h"
#include "plugin/orvik_api.h"
#include "plugin/window_events.h"
#include "plugin/window_registry.h"
#include "test_support.h"

namespace orvik {
namespace {

InputEvent Mouse(InputEventKind kind, float x = 0.5f) { return {static_cast<int32_t>(kind), x, 0.25f, 0.0f}; }

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    id_ = ORVIK_CreateWindow(u"Map", 800, 600);
    ASSERT_GT(id_, 0);
    state_ = Registry().Find(id_);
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

InputEvent Record(InputEventKind kind, float x) { return {static_cast<int32_t>(kind), x, 0.25f, 0.0f}; }
std::vector<InputEvent> Moves(int from, int to) {  // x from .. to - 1
  std::vector<InputEvent> moves;
  for (int i = from; i < to; ++i) moves.push_back(Record(InputEventKind::MouseMove, float(i)));
  return moves;
}
std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<InputEvent> Presses(int count) {  // LeftDown and LeftUp in turn, x 0 .. count - 1
  std::vector<InputEvent> presses;
  for (int i = 0; i < count; ++i)
    presses.push_back(Record(i % 2 ? InputEventKind::LeftUp : InputEventKind::LeftDown, float(i)));
  return presses;
}
std::string Summary(const std::vector<InputEvent>& records) {
  std::string out;
  for (const InputEvent& e : records) out += std::to_string(e.kind) + ":" + std::to_string(int(e.x)) + " ";
  return out;
}

// A full queue gives up moves, never a press, a release, a wheel turn or a command; and the records
// keep their order and their own positions.
TEST_F(Queue, AFullQueueGivesUpMovesAndKeepsTheRest) {
  const InputEvent up = Record(InputEventKind::LeftUp, 7.0f);
  const InputEvent wheel = Record(InputEventKind::Wheel, 8.0f);
  const InputEvent command{6, 1.0f, 0.0f, 0.0f};
  const struct {
    const char* what;
    std::vector<InputEvent> waiting, pushed, polled;
  } cases[] = {
      {"a move takes the newest move's place", Moves(0, 256), Moves(999, 1000), Moves(0, 255) + Moves(999, 1000)},
      {"a release pushes the oldest move out", Moves(0, 256), {up}, Moves(1, 256) + std::vector<InputEvent>{up}},
      {"a wheel turn and a command likewise",
       Moves(0, 256),
       {wheel, command},
       Moves(2, 256) + std::vector<InputEvent>{wheel, command}},
      {"400 moves with nobody polling, then the release", Moves(0, 256), Moves(256, 400) + std::vector<InputEvent>{up},
       Moves(1, 255) + Moves(399, 400) + std::vector<InputEvent>{up}},
      {"the newest move goes from among presses, and the new one comes last", Moves(0, 254) + Presses(2),
       Moves(999, 1000), Moves(0, 253) + Presses(2) + Moves(999, 1000)},
      {"no move left: the new records are dropped",
       Presses(256),
       {up, Record(InputEventKind::MouseMove, 9.0f)},
       Presses(256)},
  };
  for (const auto& c : cases) {
    for (const InputEvent& e : c.waiting) PushEvent(*state_, e);
    for (const InputEvent& e : c.pushed) PushEvent(*state_, e);
    std::vector<InputEvent> polled;
    PollKinds(512, &polled);
    EXPECT_EQ(Summary(polled), Summary(c.polled)) << c.what;
  }
  // Only the last case dropped records, and the drops were reported once.
  int reports = 0;
  for (const std::string& line : standin::DebugLines()) reports += line == "Orvik: PushEvent failed: 0x00000100\n";
  EXPECT_EQ(reports, 1);
}

// Polls take records in bulk: in every chunk size, from every place in the ring, the order holds.
TEST(Ring, TakesInAnyChunkAcrossTheWrapInOrder) {
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{255}, std::size_t{256}, std::size_t{300}}) {
    EventQueue ring;
    std::vector<InputEvent> out(chunk);
    float pushed = 0, expected = 0;
    std::size_t waiting = 0;
    for (int round = 0; round < 40; ++round) {
      for (; waiting < EventQueue::kCapacity; ++waiting)
        ASSERT_TRUE(ring.Push(Mouse(InputEventKind::MouseMove, pushed++)));
      const std::size_t taken = ring.PopInto(out.data(), chunk / 2 + 1);
      ASSERT_EQ(taken, std::min(chunk / 2 + 1, EventQueue::kCapacity)) << chunk;
      for (std::size_t i = 0; i < taken; ++i) ASSERT_EQ(out[i].x, expected++) << chunk << " round " << round;
      waiting -= taken;
    }
    // What is left comes out whole and in order.
    std::vector<InputEvent> rest(EventQueue::kCapacity + 1);
    ASSERT_EQ(ring.PopInto(rest.data(), rest.size()), waiting) << chunk;
    for (std::size_t i = 0; i < waiting; ++i) ASSERT_EQ(rest[i].x, expected++) << chunk;
  }
}

// Whose a record is was decided when it was made: the overlay's never enter the queue, so the poll
// hands over the game's alone, whatever the overlay holds at the moment of the poll.
TEST_F(Queue, HandsTheGameItsOwnRecordsOnly) {
  // Kinds as polled: mouse kinds as themselves, commands as 100 + code.
  const struct {
    bool overlayWantsMouse;
    int capacity;
    std::vector<int32_t> polled;
    std::vector<int32_t> left;  // what the next poll then takes
  } cases[] = {
      {false, 10, {0, 101, 3, 107}, {}}, {true, 10, {0, 101, 3, 107}, {}},
      {false, 2, {0, 101}, {3, 107}},  // the overlay's press waits behind the capacity with the rest
      {false, 3, {0, 101, 3}, {107}},    {false, 0, {}, {0, 101, 3, 107}},
      {false, -1, {}, {0, 101, 3, 107}},
  };
  for (const auto& c : cases) {
    PushEvent(*state_, Mouse(InputEventKind::MouseMove));
    PushCommand(*state_, OverlayCommand::CenterOnPlayer, 0.0f);
    testing::RouteOverlaysPress(*state_);
    PushEvent(*state_, Mouse(InputEventKind::RightDown));
    PushCommand(*state_, OverlayCommand::SetRotation, 90.0f);
    state_->overlayWantsMouse.store(c.overlayWantsMouse);
    EXPECT_EQ(PollKinds(c.capacity), c.polled) << "case " << (&c - cases);
    state_->overlayWantsMouse.store(false);
    EXPECT_EQ(PollKinds(10), c.left) << "case " << (&c - cases);
  }
}

TEST_F(Queue, TheOverlaysRecordsTakeNoCapacity) {
  testing::RouteOverlaysPress(*state_);
  testing::RouteOverlaysPress(*state_);
  PushCommand(*state_, OverlayCommand::JumpToLocation, 1.0f);
  EXPECT_EQ(PollKinds(2), std::vector<int32_t>{106});
  // A full queue of the game's commands finds room for every one after the overlay's presses (one of
  // them waiting would leave the last command no move to give up).
  testing::RouteOverlaysPress(*state_);
  for (std::size_t i = 0; i < EventQueue::kCapacity; ++i) PushCommand(*state_, OverlayCommand::JumpToLocation, 1.0f);
  EXPECT_EQ(PollKinds(static_cast<int>(EventQueue::kCapacity)), std::vector<int32_t>(EventQueue::kCapacity, 106));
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
  EXPECT_EQ(PollKinds(5), std::vector<int32_t>{110});  // the command still waits
}

}  // namespace
}  // namespace orvik
