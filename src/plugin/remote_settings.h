// How the remote view's settings lines read: its mode, the port a window slot gets by default and the
// picture rate. Numbers the lines cannot mean fall back to the defaults.
#pragma once

#include <cstdint>

namespace orvik {

// `remoteView`: off, this computer only (loopback), or the local network. Any other number is off.
enum class RemoteMode : int32_t { Off = 0, Loopback = 1, Network = 2 };

inline RemoteMode RemoteModeOf(int32_t setting) {
  return setting == 1 ? RemoteMode::Loopback : setting == 2 ? RemoteMode::Network : RemoteMode::Off;
}

// `remotePort`: a usable port (1..65535) as it is; otherwise settings slot `slot`'s own: 8716 for
// the first, 8717 for the second, and so on.
inline constexpr int32_t kFirstRemotePort = 8716;
inline int32_t RemotePortFor(int32_t setting, int32_t slot) {
  if (setting >= 1 && setting <= 65535) return setting;
  const int64_t port = int64_t{kFirstRemotePort} + (slot >= 1 ? slot - 1 : 0);
  return port <= 65535 ? static_cast<int32_t>(port) : kFirstRemotePort;
}

// `remoteFrameRate`: 15, or else 30.
inline constexpr int32_t kRemoteFrameRates[] = {30, 15};
inline int32_t RemoteFrameRateOf(int32_t setting) { return setting == 15 ? 15 : 30; }

}  // namespace orvik
