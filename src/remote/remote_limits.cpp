// The pace of repeated refusals.
#include "remote_limits.h"

#include <algorithm>

namespace orvik {

// Keeps one record per peer address and turns its count of refusals into a delay; the memory runs
// from the first refusal, and later ones do not extend it.
std::chrono::milliseconds RefusalPacer::Refuse(const std::string& peer, RemoteClock::time_point now) {
  auto found = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.address == peer; });
  if (found != peers_.end() && now - found->first > kRefusalMemory) {
    peers_.erase(found);
    found = peers_.end();
  }
  if (found == peers_.end()) {
    if (peers_.size() == kPeersKept) {
      peers_.erase(std::min_element(peers_.begin(), peers_.end(),
                                    [](const Peer& a, const Peer& b) { return a.first < b.first; }));
    }
    peers_.push_back(Peer{peer, 0, now});
    found = peers_.end() - 1;
  }
  const int32_t count = ++found->count;
  if (count <= kFreeRefusals) return std::chrono::milliseconds{0};
  std::chrono::milliseconds delay = kFirstRefusalDelay;
  // The fifth refusal waits 250 ms, the sixth 500, the ninth and later 4000; stopping at the cap
  // also prevents overflow.
  for (int32_t i = kFreeRefusals + 1; i < count && delay < kLongestRefusalDelay; ++i) delay *= 2;
  return std::min(delay, kLongestRefusalDelay);
}

}  // namespace orvik
