// Controls of the native builds' remote-view stand-in: what the window's life and the menu told
// the server, the network address it reports, and a random generator that can be made to fail.
#pragma once

#include <cstdint>

namespace standin {

// The address the stand-in reports for the local-network choice (a documentation address).
inline constexpr char kNetworkHost[] = "192.0.2.10";

struct RemoteCalls {
  int32_t opened = 0;
  int32_t closed = 0;
  int32_t changed = 0;
  int32_t renewed = 0;
};
RemoteCalls TakeRemoteCalls();

// While false, SystemRandomBytes fails as a broken generator would.
void SetRandomWorks(bool works);

}  // namespace standin
