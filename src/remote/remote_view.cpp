// A window's remote view as every thread may ask about it.
#include "remote_view.h"

#include "remote_address.h"
#include "remote_settings.h"
#include "remote_token.h"
#include "window_state.h"

namespace orvik {

void EnsureRemoteToken(WindowState& state) {
  if (RemoteModeOf(state.remoteView.load()) == RemoteMode::Off) return;
  auto token = state.remoteToken.Lock();
  if (!IsRemoteToken(*token)) *token = MakeRemoteToken();
}

void ReplaceRemoteToken(WindowState& state) {
  std::string fresh = MakeRemoteToken();
  if (!fresh.empty()) *state.remoteToken.Lock() = std::move(fresh);
}

std::string RemoteViewAddressOf(WindowState& state, std::string_view networkHost) {
  const RemoteMode mode = RemoteModeOf(state.remoteView.load());
  if (mode == RemoteMode::Off || state.remotePortTaken.load()) return {};
  const std::string token = *state.remoteToken.Lock();
  if (!IsRemoteToken(token)) return {};
  const std::string_view host = mode == RemoteMode::Network && !networkHost.empty() ? networkHost : kLoopbackHost;
  return RemoteViewUrl(host, state.remotePort.load(), token);
}

}  // namespace orvik
