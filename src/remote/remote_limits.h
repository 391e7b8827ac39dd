// The view's caps on connections: viewers per window, connections that have not shown the token
// (counted apart, so that idle ones never lock a viewer out), and the pace of repeated refusals.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

using RemoteClock = std::chrono::steady_clock;

inline constexpr int32_t kMaxViewers = 4;
inline constexpr int32_t kMaxWaitingConnections = 16;
inline constexpr std::chrono::seconds kWaitingTimeout{5};
// A connection that showed the token and waits for its next request (the page's input).
inline constexpr int32_t kMaxKeptConnections = 16;
inline constexpr std::chrono::seconds kKeptTimeout{30};

// Counts of one window's open connections by what they are.
class ConnectionCounts {
 public:
  bool TryOpenWaiting() { return TryOpen(waiting_, kMaxWaitingConnections); }
  void CloseWaiting() { --waiting_; }
  bool TryOpenViewer() { return TryOpen(viewers_, kMaxViewers); }
  void CloseViewer() { --viewers_; }
  bool TryOpenKept() { return TryOpen(kept_, kMaxKeptConnections); }
  void CloseKept() { --kept_; }
  int32_t Viewers() const { return viewers_; }
  int32_t Waiting() const { return waiting_; }

 private:
  static bool TryOpen(int32_t& count, int32_t cap) {
    if (count >= cap) return false;
    ++count;
    return true;
  }
  int32_t waiting_ = 0;
  int32_t viewers_ = 0;
  int32_t kept_ = 0;
};

// How long a refusal to one peer address waits before it is sent: nothing for the first few in a
// minute, then twice as long for each further one, up to kLongestRefusalDelay. A guesser's pace
// falls to one try every few seconds; a player who mistyped once notices nothing.
inline constexpr int32_t kFreeRefusals = 4;
inline constexpr std::chrono::milliseconds kFirstRefusalDelay{250};
inline constexpr std::chrono::milliseconds kLongestRefusalDelay{4000};
inline constexpr std::chrono::seconds kRefusalMemory{60};

class RefusalPacer {
 public:
  // Notes a refusal to `peer` and says how long to hold it.
  std::chrono::milliseconds Refuse(const std::string& peer, RemoteClock::time_point now);

 private:
  struct Peer {
    std::string address;
    int32_t count = 0;
    RemoteClock::time_point first;
  };
  static constexpr std::size_t kPeersKept = 64;  // the oldest is forgotten first
  std::vector<Peer> peers_;
};

}  // namespace orvik
