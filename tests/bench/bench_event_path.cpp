// Event path figures: pushes, commands and 256-record polls of one window, and one producer with one
// consumer on two threads, each beside the cost of one lock plus a 4 KiB copy measured in the same run.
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

#include "event_queue.h"
#include "orvik_api.h"
#include "window_registry.h"

using namespace orvik;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBatch = static_cast<int>(EventQueue::kCapacity);  // 256 records = 4 KiB
constexpr int kTrials = 7;
constexpr auto kTrialTime = std::chrono::milliseconds(150);

// Median over the trials of the nanoseconds that one call of `timedBatch` reports per operation.
// `timedBatch` returns the nanoseconds it spent in the measured part and the operations done there.
double MedianNsPerOp(const std::function<std::pair<double, double>()>& timedBatch) {
  std::vector<double> trials;
  for (int t = 0; t < kTrials; ++t) {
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

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void Drain(WindowState& state) {
  auto queue = state.eventQueue.Lock();
  InputEvent sink;
  while (queue->Pop(sink)) {
  }
}

// The floor any queue hand-over pays: a lock around a copy of one full queue's bytes.
struct Baseline {
  std::mutex lock;
  alignas(64) unsigned char from[kBatch * sizeof(InputEvent)];
  alignas(64) unsigned char to[kBatch * sizeof(InputEvent)];
};

struct Row {
  std::string name;
  double nsPerOp;
  double recordsPerOp;
};

}  // namespace

int main(int argc, char** argv) {
  const int32_t id = ORVIK_CreateWindow(u"bench", 800, 600);
  WindowStatePtr state = FindWindowState(id);
  if (!state) {
    std::fprintf(stderr, "bench: no window\n");
    return 1;
  }
  const InputEvent move{static_cast<int32_t>(InputEventKind::MouseMove), 0.25f, 0.75f, 0.0f};
  std::vector<InputEvent> out(kBatch);

  auto baseline = std::make_unique<Baseline>();
  for (std::size_t i = 0; i < sizeof baseline->from; ++i) baseline->from[i] = static_cast<unsigned char>(i);
  std::vector<Row> rows;
  rows.push_back({"baseline: lock + 4 KiB copy", MedianNsPerOp([&] {
                    const auto start = Clock::now();
                    for (int i = 0; i < 64; ++i) {
                      std::lock_guard<std::mutex> hold(baseline->lock);
                      std::memcpy(baseline->to, baseline->from, sizeof baseline->to);
                      baseline->from[i] ^= baseline->to[i + 1];  // the copies cannot be folded together
                    }
                    return std::make_pair(Since(start), 64.0);
                  }),
                  kBatch});

  rows.push_back({"PushEvent", MedianNsPerOp([&] {
                    const auto start = Clock::now();
                    for (int i = 0; i < kBatch; ++i) PushEvent(*state, move);
                    const double ns = Since(start);
                    Drain(*state);
                    return std::make_pair(ns, double(kBatch));
                  }),
                  1});

  rows.push_back({"PushCommand", MedianNsPerOp([&] {
                    const auto start = Clock::now();
                    for (int i = 0; i < kBatch; ++i) PushCommand(*state, OverlayCommand::SetRotation, float(i));
                    const double ns = Since(start);
                    Drain(*state);
                    return std::make_pair(ns, double(kBatch));
                  }),
                  1});

  int polled = 0;
  rows.push_back({"ORVIK_PollInputEvents (256)", MedianNsPerOp([&] {
                    for (int i = 0; i < kBatch; ++i) PushEvent(*state, move);
                    const auto start = Clock::now();
                    polled = ORVIK_PollInputEvents(id, out.data(), kBatch);
                    return std::make_pair(Since(start), 1.0);
                  }),
                  kBatch});
  if (polled != kBatch) std::fprintf(stderr, "bench: poll returned %d of %d\n", polled, kBatch);

  // One producer pushing as fast as it can, one consumer polling 256 at a time, for a fixed time.
  std::vector<double> transferNs;
  uint64_t pushedTotal = 0, deliveredTotal = 0;
  for (int t = 0; t < kTrials; ++t) {
    std::atomic<bool> stop{false};
    uint64_t pushed = 0, delivered = 0;
    const auto start = Clock::now();
    std::thread producer([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        PushEvent(*state, move);
        ++pushed;
      }
    });
    std::vector<InputEvent> sink(kBatch);
    while (Clock::now() - start < kTrialTime) delivered += ORVIK_PollInputEvents(id, sink.data(), kBatch);
    stop.store(true);
    producer.join();
    const double ns = Since(start);
    delivered += ORVIK_PollInputEvents(id, sink.data(), kBatch);
    transferNs.push_back(delivered == 0 ? 0 : ns / double(delivered));
    pushedTotal += pushed;
    deliveredTotal += delivered;
  }
  std::sort(transferNs.begin(), transferNs.end());
  rows.push_back({"producer + consumer threads", transferNs[kTrials / 2], 1});

  ORVIK_DestroyWindow(id);

  // Ratio: what moving one queue's worth (256 records, 4 KiB) costs this way, in baselines.
  const double baselineNs = rows[0].nsPerOp;
  std::string table;
  char line[160];
  std::snprintf(line, sizeof line, "%-30s %12s %14s %12s\n", "event path (native)", "ns/op", "records/s",
                "x baseline");
  table += line;
  for (const Row& row : rows) {
    const double perRecord = row.nsPerOp / row.recordsPerOp;
    std::snprintf(line, sizeof line, "%-30s %12.1f %14.3g %12.2f\n", row.name.c_str(), row.nsPerOp,
                  1e9 / perRecord, perRecord * kBatch / baselineNs);
    table += line;
  }
  std::snprintf(line, sizeof line,
                "two threads: %llu pushed, %llu delivered (%.1f%%; the rest dropped at the 256 limit)\n",
                static_cast<unsigned long long>(pushedTotal), static_cast<unsigned long long>(deliveredTotal),
                pushedTotal == 0 ? 0.0 : 100.0 * double(deliveredTotal) / double(pushedTotal));
  table += line;
  table += "x baseline: cost of moving 256 records (4 KiB) this way / one lock + 4 KiB copy; medians of 7 runs\n";

  std::fputs(table.c_str(), stdout);
  if (argc > 1) {
    if (std::FILE* file = std::fopen(argv[1], "w")) {
      std::fputs(table.c_str(), file);
      std::fclose(file);
    }
  }
  return 0;
}
