// A window's remote view as every thread may ask about it: its token, made when the view is first
// switched on, and the address it reports.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

struct WindowState;

// Any thread: makes the record's token when its view is on and it has none (or a malformed one).
void EnsureRemoteToken(WindowState& state);

// Any thread: a fresh token in place of the old one (the menu's "New address"); the old one stays
// when the generator fails.
void ReplaceRemoteToken(WindowState& state);

// Any thread: "http://HOST:PORT/?t=TOKEN" for the view's mode (the loopback literal for this
// computer, `networkHost` for the network), or "" while the view is off, has no token or its port
// is taken.
std::string RemoteViewAddressOf(WindowState& state, std::string_view networkHost);

}  // namespace orvik
