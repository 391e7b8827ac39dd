// Event path figures: pushes, commands and 256-record polls of one window, and one producer with one
// consumer on two threads, each beside the floor the same hand-over pays measured in the same run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/orvik_api.h"
#include "plugin/window_events.h"
#include "plugin/window_registry.h"

using namespace orvik;
using Clock = std::chrono::steady_clock;

namespace {

// A batch fills a queue exactly: every batch below starts on an empty queue, so its 256 pushes all
// find room and none is timed on the full-queue path.
constexpr int kBatch = static_cast<int>(EventQueue::kCapacity);  // 256 records = 4 KiB
// Odd, so that index kTrials / 2 = 3 of the sorted trials has three on either side and is the true
// median.
constexpr int kTrials = 7;
constexpr auto kTrialTime = std::chrono::milliseconds(150);

// Median over the trials of the nanoseconds that one call of `timedBatch` reports per operation.
// `timedBatch` returns the nanoseconds it spent in the measured part and the operations done there.
double MedianNsPerOp(const std::function<std::pair<double, double>()>& timedBatch) {
  std::vector<double> trials;
  for (int t = 0; t < kTrials; ++t) {
    // Summed over the whole trial before dividing, so a slow batch weighs by its time. The trial's
    // 150 ms also cover the batches' untimed set-up, which never enters `ns`.
    double ns = 0, ops = 0;
    const auto end = Clock::now() + kTrialTime;
    while (Clock::now() < end) {
      auto [batchNs, batchOps] = timedBatch();
      ns += batchNs;
      ops += batchOps;
    }
    trials.push_back(ns / ops);
  }
  std::sort(trials.begin(), trials.end());
  return trials[kTrials / 2];
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::nano>(Clock::now() - start).count(); }

// Empties the window's queue between push batches, outside the timed part; the sink holds a full
// queue, and the records are thrown away.
void Drain(WindowState& state) {
  InputEvent sink[EventQueue::kCapacity];
  PollEvents(state, sink, static_cast<int>(EventQueue::kCapacity));
}

// The floor any queue hand-over pays: a mutex around a 256-record ring, a push that copies one
// record in, a drain that copies everything out in one go (one lock, one copy of the bytes).
class FloorQueue {
 public:
  void Push(const InputEvent& event) {
    std::lock_guard<std::mutex> hold(lock_);
    // A full ring drops the new record and keeps the older ones; storing it would overwrite the
    // oldest, at `head_`.
    if (count_ == kBatch) return;
    records_[(head_ + count_) % kBatch] = event;
    ++count_;
  }
  int Drain(InputEvent* out) {
    std::lock_guard<std::mutex> hold(lock_);
    // The records may wrap past the end, hence two copies. With head 200 and count 100, the first
    // takes min(100, 56) = 56 records and the second the other 44 from index 0; without a wrap the
    // second copies nothing.
    const int first = std::min(count_, kBatch - head_);
    std::memcpy(out, &records_[head_], sizeof(InputEvent) * first);
    std::memcpy(out + first, &records_[0], sizeof(InputEvent) * (count_ - first));
    const int drained = count_;
    // Moved before `count_` is cleared, since it needs the old count: 200 + 100 gives 44. A full
    // batch brings the head back to where it was, so the single-thread drains always find one
    // unbroken run.
    head_ = (head_ + count_) % kBatch;
    count_ = 0;
    return drained;
  }

 private:
  std::mutex lock_;
  alignas(64) InputEvent records_[kBatch] = {};
  int head_ = 0;
  int count_ = 0;
};

// ns per delivered record with one thread pushing as fast as it can and this one draining.
template <typename PushFn, typename DrainFn>
double TwoThreadNsPerRecord(PushFn push, DrainFn drain, uint64_t& pushedTotal, uint64_t& deliveredTotal) {
  std::vector<double> trials;
  for (int t = 0; t < kTrials; ++t) {
    std::atomic<bool> stop{false};
    // `pushed` is a plain integer that the producer alone writes; this thread reads it only after
    // the join. It counts attempts, records dropped at a full queue included.
    uint64_t pushed = 0, delivered = 0;
    const auto start = Clock::now();
    std::thread producer([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        push();
        ++pushed;
      }
    });
    while (Clock::now() - start < kTrialTime) delivered += drain();
    stop.store(true);
    // Joined before the last drain, so that nothing can be pushed after it and the count is final.
    producer.join();
    const double ns = Since(start);
    // Takes what was still queued when the producer stopped. It counts as delivered, though its
    // drain falls outside the time measured.
    delivered += drain();
    trials.push_back(delivered == 0 ? 0 : ns / double(delivered));
    pushedTotal += pushed;
    deliveredTotal += delivered;
  }
  std::sort(trials.begin(), trials.end());
  return trials[kTrials / 2];
}

// Both times are in nanoseconds for the same unit of work, so `ns / baselineNs` is how many times
// the floor's cost the figure pays.
struct Row {
  std::string name;
  double ns;
  double baselineNs;
  std::string baselineName;
};

}  // namespace

int main(int argc, char** argv) {
  const int32_t id = ORVIK_CreateWindow(u"bench", 800, 600);
  WindowStatePtr state = Registry().Find(id);
  if (!state) {
    std::fprintf(stderr, "bench: no window\n");
    return 1;
  }
  const InputEvent move{static_cast<int32_t>(InputEventKind::MouseMove), 0.25f, 0.75f, 0.0f};
  std::vector<InputEvent> out(kBatch);
  auto floor = std::make_unique<FloorQueue>();

  // Only the pushes are timed; the drain after them leaves the ring empty for the next batch.
  // Reported as 256 operations, so the figure is per record.
  const double floorPush = MedianNsPerOp([&] {
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) floor->Push(move);
    const double ns = Since(start);
    floor->Drain(out.data());
    return std::make_pair(ns, double(kBatch));
  });
  // The reverse of the push figure: filling is untimed, and the one operation is a whole drain of
  // 256 records.
  const double floorDrain = MedianNsPerOp([&] {
    for (int i = 0; i < kBatch; ++i) floor->Push(move);
    const auto start = Clock::now();
    const int drained = floor->Drain(out.data());
    const double ns = Since(start);
    // The index is valid because the pushes just above leave `drained` at 256, never 0.
    out[drained - 1].delta += 1.0f;  // the copy's result is used
    return std::make_pair(ns, 1.0);
  });
  // Same batch shape as `floorPush`, its baseline, so that the ratio compares only the pushes.
  const double push = MedianNsPerOp([&] {
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) PushEvent(*state, move);
    const double ns = Since(start);
    Drain(*state);
    return std::make_pair(ns, double(kBatch));
  });
  const double command = MedianNsPerOp([&] {
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) PushCommand(*state, OverlayCommand::SetRotation, float(i));
    const double ns = Since(start);
    Drain(*state);
    return std::make_pair(ns, double(kBatch));
  });
  int polled = 0;
  const double poll = MedianNsPerOp([&] {
    for (int i = 0; i < kBatch; ++i) PushEvent(*state, move);
    const auto start = Clock::now();
    // The poll empties the queue itself, so no separate drain follows. `polled` keeps the last
    // batch's count for the check below.
    polled = ORVIK_PollInputEvents(id, out.data(), kBatch);
    return std::make_pair(Since(start), 1.0);
  });
  // A short count would mean the figure covers fewer records than its row names; the run warns and
  // still prints its table.
  if (polled != kBatch) std::fprintf(stderr, "bench: poll returned %d of %d\n", polled, kBatch);

  uint64_t pushedTotal = 0, deliveredTotal = 0, floorPushed = 0, floorDelivered = 0;
  std::vector<InputEvent> sink(kBatch);
  const double twoThreads =
      TwoThreadNsPerRecord([&] { PushEvent(*state, move); },
                           [&] { return ORVIK_PollInputEvents(id, sink.data(), kBatch); }, pushedTotal, deliveredTotal);
  const double floorTwoThreads = TwoThreadNsPerRecord(
      [&] { floor->Push(move); }, [&] { return floor->Drain(sink.data()); }, floorPushed, floorDelivered);
  // Only after the last measurement, since the pushes above use the window's record and the polls
  // its id.
  ORVIK_DestroyWindow(id);

  const std::string lockedPush = "locked push of one record into a 256-record ring";
  // The unit of work differs by row: one record for the two pushes, one whole call for the poll,
  // one delivered record for the two threads. Each baseline is measured in its row's unit.
  const Row rows[] = {
      {"PushEvent, one record", push, floorPush, lockedPush},
      {"PushCommand, one record", command, floorPush, lockedPush},
      {"ORVIK_PollInputEvents, 256 records", poll, floorDrain, "one lock + one copy of the same 4 KiB"},
      {"producer + consumer threads, a record delivered", twoThreads, floorTwoThreads,
       "the same two threads on the locked ring, drained by lock + copy"},
  };
  // The same columns as the Windows benchmark's figures file, so that the two make one table.
  std::string table = "figure\tunit\tvalue\tbaseline\tratio\tbaseline is\n";
  char line[256];
  for (const Row& row : rows) {
    std::snprintf(line, sizeof line, "%s\tns\t%.1f\t%.1f\t%.2f\t%s\n", row.name.c_str(), row.ns, row.baselineNs,
                  row.ns / row.baselineNs, row.baselineName.c_str());
    table += line;
  }
  table += "\n";
  // The share delivered is over all trials together: 1000 pushed and 250 delivered print 25.0%.
  // The casts match %llu whatever type uint64_t is on the platform.
  std::snprintf(line, sizeof line,
                "event path (native): two threads, %llu pushed, %llu delivered (%.1f%%; the rest dropped at the "
                "256 limit); the locked ring %llu pushed, %llu delivered\n",
                static_cast<unsigned long long>(pushedTotal), static_cast<unsigned long long>(deliveredTotal),
                pushedTotal == 0 ? 0.0 : 100.0 * double(deliveredTotal) / double(pushedTotal),
                static_cast<unsigned long long>(floorPushed), static_cast<unsigned long long>(floorDelivered));
  table += line;
  std::snprintf(line, sizeof line, "event path (native): medians of %d trials of %lld ms; %u hardware threads\n",
                kTrials, static_cast<long long>(kTrialTime.count()), std::thread::hardware_concurrency());
  table += line;

  std::fputs(table.c_str(), stdout);
  // The optional first argument names a file that gets the same text as the standard output,
  // replacing what it held.
  if (argc > 1) {
    if (std::FILE* file = std::fopen(argv[1], "w")) {
      std::fputs(table.c_str(), file);
      std::fclose(file);
    }
  }
  return 0;
}
