// Where the window's life and the overlay meet the remote view's server. Orvik.dll links the server
// (src/remote/remote_server.cpp); the native tests a stand-in that records what it was told.
#pragma once

#include <memory>
#include <string>

namespace orvik {

struct WindowState;

// Window thread: the window's start, its remote lines already on the record (KeepOnRecord), and its
// end. The server starts with the first view that is on and stops after the last.
void OpenRemoteView(const std::shared_ptr<WindowState>& state);
void CloseRemoteView(WindowState& state);
// Any thread: a remote line of the record changed (the overlay's menu); the server takes it up.
void RemoteViewChanged(WindowState& state);
// Any thread: a new token for the view; every viewer it has is dropped.
void RenewRemoteToken(WindowState& state);
// The address the view reports ("http://HOST:PORT/?t=TOKEN"), or "" while it is off or not listening.
std::string RemoteViewAddress(WindowState& state);

}  // namespace orvik
