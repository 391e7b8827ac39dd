// A window's remote view as every thread may ask about it.
#include "remote_view.h"

#include "plugin/remote_settings.h"
#include "plugin/window_state.h"
#include "remote_address.h"
#include "remote_token.h"

namespace orvik {

void EnsureRemoteToken(WindowState& state) {
  if (RemoteModeOf(state.remoteView.load()) == RemoteMode::Off) return;
  // The window's start asks before the window is shown, so before any menu of it can: the two
  // never make a token at once.
  if (IsRemoteToken(state.remoteToken.load().View())) return;
  const std::string fresh = MakeRemoteToken();
  if (!fresh.empty()) state.remoteToken.store(SettingText(kRemoteTokenLength, fresh));
}

void ReplaceRemoteToken(WindowState& state) {
  const std::string fresh = MakeRemoteToken();
  if (!fresh.empty()) state.remoteToken.store(SettingText(kRemoteTokenLength, fresh));
}

std::string RemoteViewAddressOf(WindowState& state, std::string_view networkHost) {
  const RemoteMode mode = RemoteModeOf(state.remoteView.load());
  if (mode == RemoteMode::Off || state.remotePortTaken.load()) return {};
  const SettingText token = state.remoteToken.load();
  if (!IsRemoteToken(token.View())) return {};
  const std::string_view host = mode == RemoteMode::Network && !networkHost.empty() ? networkHost : kLoopbackHost;
  return RemoteViewUrl(host, state.remotePort.load(), token.View());
}

}  // namespace orvik
