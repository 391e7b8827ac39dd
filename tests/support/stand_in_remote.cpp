// The native builds' remote-view server: no sockets, only the calls counted, the token made as the
// real server makes it, and the address the portable rule gives.
#include "stand_in_remote.h"

#include <sys/random.h>

#include <atomic>
#include <mutex>

#include "plugin/remote_seam.h"
#include "plugin/window_state.h"
#include "remote_token.h"
#include "remote_view.h"

namespace {

std::mutex callsMutex;
standin::RemoteCalls calls;
std::atomic<bool> randomWorks{true};

void Count(int32_t standin::RemoteCalls::* which) {
  std::lock_guard<std::mutex> lock(callsMutex);
  ++(calls.*which);
}

}  // namespace

namespace standin {

RemoteCalls TakeRemoteCalls() {
  std::lock_guard<std::mutex> lock(callsMutex);
  RemoteCalls taken = calls;
  calls = RemoteCalls{};
  return taken;
}

void SetRandomWorks(bool works) { randomWorks.store(works); }

}  // namespace standin

namespace orvik {

bool SystemRandomBytes(uint8_t* bytes, std::size_t count) {
  if (!randomWorks.load()) return false;
  std::size_t got = 0;
  while (got < count) {
    const ssize_t now = getrandom(bytes + got, count - got, 0);
    if (now <= 0) return false;
    got += static_cast<std::size_t>(now);
  }
  return true;
}

void OpenRemoteView(const std::shared_ptr<WindowState>& state) {
  Count(&standin::RemoteCalls::opened);
  EnsureRemoteToken(*state);
}
void CloseRemoteView(WindowState&) { Count(&standin::RemoteCalls::closed); }
void RemoteViewChanged(WindowState& state) {
  Count(&standin::RemoteCalls::changed);
  EnsureRemoteToken(state);
}
void RenewRemoteToken(WindowState& state) {
  Count(&standin::RemoteCalls::renewed);
  ReplaceRemoteToken(state);
}
std::string RemoteViewAddress(WindowState& state) { return RemoteViewAddressOf(state, standin::kNetworkHost); }

}  // namespace orvik
