// The pacing arithmetic and the latency gate, kept apart from any graphics API so that the native tests
// run them under the sanitizers.
#include "plugin/frame_schedule.h"

#include <algorithm>

namespace orvik {

int64_t FrameIntervalNs(int32_t mapFrameRate, int32_t displayMilliHz) {
  // Below 1 Hz or above 1 kHz a reported rate is not a display's.
  if (displayMilliHz < 1000 || displayMilliHz > 1000000) displayMilliHz = kFallbackRefreshMilliHz;
  int32_t milliHz = displayMilliHz;
  for (int32_t choice : kChoosableFrameRates) {
    if (choice != kDisplayFrameRate && choice == mapFrameRate) milliHz = std::min(displayMilliHz, choice * 1000);
  }
  return 1000000000000LL / milliHz;
}

bool PassLatencyGate(Guarded<LatencyGate>& gate, SignalProbe probe) {
  auto latency = gate.Lock();
  if (!latency->waitable) return true;
  if (!latency->signalTaken) latency->signalTaken = probe(latency->waitable.get());
  return latency->signalTaken;
}

void SpendLatencySignal(Guarded<LatencyGate>& gate) { gate.Lock()->signalTaken = false; }

void FrameSchedule::Composed(int64_t now, int64_t interval) {
  const int64_t following = nextDue_.load(std::memory_order_relaxed) + interval;
  nextDue_.store(following > now ? following : now + interval, std::memory_order_relaxed);
}

}  // namespace orvik
