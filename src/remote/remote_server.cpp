// The remote view's server: one thread per process over Winsock, serving every window whose view is
// on. Non-blocking sockets under one WSAPoll, so no connection, idle or slow, holds up another.
#include <winsock2.h>
#include <ws2tcpip.h>
// after the socket headers
#include <bcrypt.h>
#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http_reader.h"
#include "input_batch.h"
#include "plugin/diagnostics.h"
#include "plugin/remote_input.h"
#include "plugin/remote_seam.h"
#include "plugin/remote_settings.h"
#include "plugin/window_state.h"
#include "remote_address.h"
#include "remote_limits.h"
#include "remote_page.h"
#include "remote_route.h"
#include "remote_token.h"
#include "remote_view.h"

namespace orvik {

// Serves the remote views from one background thread: each round brings its own list of views in
// line with the registered windows, polls their sockets, then accepts, reads, routes, answers and
// sends pictures. The entry functions at the end run on their callers' threads; mode, port, token
// and rate reach the server thread by loads from the window's state at the start of a round. A
// connection starts as Waiting and may become Kept or Viewer, and its place in the view's counts
// moves with it. Forget only closes the socket; the entry is erased later, when no loop is walking
// the list.
bool SystemRandomBytes(uint8_t* bytes, std::size_t count) {
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

namespace {

using std::chrono::milliseconds;

// The IPv4 address of the interface that has the default route ("" when there is none).
std::string DefaultRouteAddress() {
  // The first call only asks for the size. The table may grow before the second, which then fails
  // and leaves no address.
  ULONG size = 0;
  if (GetIpForwardTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) return {};
  std::vector<unsigned char> routes(size);
  auto* routeTable = reinterpret_cast<MIB_IPFORWARDTABLE*>(routes.data());
  if (GetIpForwardTable(routeTable, &size, FALSE) != NO_ERROR) return {};
  DWORD best = 0;
  DWORD bestMetric = MAXDWORD;
  bool found = false;
  for (DWORD i = 0; i < routeTable->dwNumEntries; ++i) {
    const MIB_IPFORWARDROW& row = routeTable->table[i];
    // A default route has destination and mask 0.0.0.0. Of several the lowest metric wins, and on
    // a tie the first in the table, since the comparison is strict: metrics 25, 10, 10 pick the
    // second row.
    if (row.dwForwardDest == 0 && row.dwForwardMask == 0 && row.dwForwardMetric1 < bestMetric) {
      best = row.dwForwardIfIndex;
      bestMetric = row.dwForwardMetric1;
      found = true;
    }
  }
  if (!found) return {};
  size = 0;
  if (GetIpAddrTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) return {};
  std::vector<unsigned char> addresses(size);
  auto* addressTable = reinterpret_cast<MIB_IPADDRTABLE*>(addresses.data());
  if (GetIpAddrTable(addressTable, &size, FALSE) != NO_ERROR) return {};
  // Turns the route's interface index into an address: the first one listed for that interface
  // that is not 0.0.0.0.
  for (DWORD i = 0; i < addressTable->dwNumEntries; ++i) {
    const MIB_IPADDRROW& row = addressTable->table[i];
    if (row.dwIndex != best || row.dwAddr == 0) continue;
    const auto* octets = reinterpret_cast<const unsigned char*>(&row.dwAddr);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    return text;
  }
  return {};
}

// The host a view's address names: the loopback literal, or on the network the default route's.
std::string ReportedHost(RemoteMode mode) {
  if (mode != RemoteMode::Network) return kLoopbackHost;
  // Without a default route a network view names loopback as well, so a computer that is offline
  // still has a host to name.
  std::string host = DefaultRouteAddress();
  return host.empty() ? std::string(kLoopbackHost) : host;
}

// Owns one Winsock handle and closes it when destroyed. It moves but does not copy, so two objects
// cannot close the same handle. A moved-from or closed one holds INVALID_SOCKET, which the server
// also reads as the mark of a connection that is gone and waits to be erased.
class Socket {
 public:
  Socket() = default;
  explicit Socket(SOCKET handle) : handle_(handle) {}
  Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_SOCKET; }
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = INVALID_SOCKET;
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { Close(); }
  SOCKET Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_SOCKET; }
  void Close() {
    if (handle_ != INVALID_SOCKET) closesocket(handle_);
    handle_ = INVALID_SOCKET;
  }

 private:
  SOCKET handle_ = INVALID_SOCKET;
};

bool MakeNonBlocking(SOCKET socket) {
  u_long on = 1;
  return ioctlsocket(socket, FIONBIO, &on) == 0;
}

// A listening socket on `address`, exclusive (no other program may bind the port over it), or none.
Socket Listen(const sockaddr* address, int length, bool* taken) {
  Socket socket(::socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP));
  if (!socket.Valid()) return {};
  BOOL on = TRUE;
  setsockopt(socket.Get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  if (address->sa_family == AF_INET6) {
    // Keeps the IPv6 socket off IPv4, which has a listener of its own on the same port. Like the
    // option above, it has to be set before bind.
    setsockopt(socket.Get(), IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
  }
  if (bind(socket.Get(), address, length) != 0) {
    // Read before returning, because the socket's destructor calls closesocket, which may set
    // another error.
    const int error = WSAGetLastError();
    if (taken != nullptr) *taken = error == WSAEADDRINUSE || error == WSAEACCES;
    return {};
  }
  // The listener must not block: AcceptAll calls accept until it fails, and a blocking one would
  // stop the whole thread at the last call.
  if (listen(socket.Get(), SOMAXCONN) != 0 || !MakeNonBlocking(socket.Get())) return {};
  return socket;
}

// The view's listening sockets: 127.0.0.1 (and ::1 where it binds) for this computer; every
// address (IPv4 and, where it binds, IPv6) for the network. False when the IPv4 one is taken.
bool ListenFor(RemoteMode mode, int32_t port, std::vector<Socket>& out) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(static_cast<u_short>(port));
  v4.sin_addr.s_addr = htonl(mode == RemoteMode::Network ? INADDR_ANY : INADDR_LOOPBACK);
  bool taken = false;
  Socket first = Listen(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, &taken);
  if (!first.Valid()) return false;
  out.push_back(std::move(first));
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(static_cast<u_short>(port));
  v6.sin6_addr = mode == RemoteMode::Network ? in6addr_any : in6addr_loopback;
  // IPv6 is optional: when it does not bind, the view goes on with IPv4 alone.
  Socket second = Listen(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, nullptr);
  if (second.Valid()) out.push_back(std::move(second));
  return true;
}

bool IsLoopbackPeer(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(peer);
    if (IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr) && v6.sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// Gives the address without its port, so that several connections from one address reach the pacer
// under one name. NI_NUMERICHOST avoids a name lookup, which could hold up the thread. Peers whose
// address cannot be written share the name "?".
std::string PeerName(const sockaddr_storage& peer, int length) {
  char host[64] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) !=
      0) {
    return "?";
  }
  return host;
}

// One connection. Waiting: accepted, no token shown yet (a refusal held back by the pacer stays
// one). Kept: showed the token, waits for its next request. Viewer: the picture stream.
struct Connection {
  enum class Kind { Waiting, Kept, Viewer };
  Socket socket;
  Kind kind = Kind::Waiting;
  std::string peer;
  bool peerIsLoopback = false;
  HttpReader reader;
  std::string in;
  std::string out;
  // Bytes of `out` already handed to send. While it is below out.size() an answer is still on its
  // way: no further request is parsed and no further picture is queued.
  std::size_t sent = 0;
  bool closeWhenSent = false;
  RemoteClock::time_point deadline;       // Waiting and Kept: closed then
  RemoteClock::time_point sendFrom;       // a paced refusal waits until then
  uint32_t source = 0;                    // Viewer: its number for the window's input
  std::string viewerKey;                  // Viewer: the page's key
  uint64_t pictureSeen = 0;               // Viewer: the last picture sequence sent
  RemoteClock::time_point nextPicture{};  // Viewer: not before then (the remote rate)
};

// One window's view as the server thread keeps it.
struct View {
  // Keeps the window's state alive until EndView is done with it, even after Close has taken the
  // window off the server's list.
  std::shared_ptr<WindowState> state;
  RemoteMode mode = RemoteMode::Off;
  int32_t port = 0;
  int32_t framesPerSecond = 30;
  std::string token;
  std::string reportedHost;
  RemoteClock::time_point hostCheckedAt{};
  RemoteClock::time_point listenTriedAt{};
  bool portTakenSaid = false;
  std::vector<Socket> listeners;
  std::vector<std::unique_ptr<Connection>> connections;
  ConnectionCounts counts;
  RefusalPacer pacer;
  uint32_t nextSource = 1;
  // No real count is -1, so the first TellFeed goes through even with no viewers.
  int32_t viewersTold = -1;
  int32_t rateTold = -1;
};

// Splits the work between two sides. Open, Close and Changed come from other threads and touch
// only the members under the mutex; the views with their sockets belong to the server thread, so
// the functions that take a View use no lock.
class RemoteServer {
 public:
  void Open(const std::shared_ptr<WindowState>& state) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      windows_.push_back(state);
    }
    // Called after the lock's block has ended, because StartIfWanted takes the same mutex and a
    // std::mutex must not be locked twice by one thread.
    Changed(*state);
  }
  void Close(WindowState& state) {
    std::shared_ptr<WindowState> leaving;  // dropped after the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == &state; });
    if (found == windows_.end()) return;
    leaving = std::move(*found);
    // The sockets stay open here. The server thread finds the window missing at its next Sync and
    // ends the view itself.
    windows_.erase(found);
  }
  void Changed(WindowState& state) {
    EnsureRemoteToken(state);
    StartIfWanted();
  }

 private:
  static DWORD WINAPI ThreadEntry(void* raw) {
    auto* server = static_cast<RemoteServer*>(raw);
    // Copied before Run: once running_ is false, another caller may start a new thread and write
    // module_ again while this one is still on its way out.
    HMODULE module = server->module_;
    server->Run();
    // Nothing of this library runs after this call, so the game may unload it once views are off.
    FreeLibraryAndExitThread(module, 0);
  }

  bool AnyViewWanted() const {
    return std::any_of(windows_.begin(), windows_.end(), [](const auto& w) {
      return RemoteModeOf(w->remoteView.load()) != RemoteMode::Off && w->windowOpen.load();
    });
  }

  // Starts the thread unless it runs already or no open window has its view on. The lock is held
  // across CreateThread, so two callers cannot both start one, and the new thread's first Sync
  // waits until running_ is true.
  void StartIfWanted() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ || !AnyViewWanted()) return;
    HMODULE self = nullptr;
    // Without the flag that leaves the count unchanged, this call raises the library's reference
    // count, so its code stays loaded while the thread runs. ThreadEntry gives the reference back
    // as it exits.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThreadEntry), &self)) {
      return;
    }
    module_ = self;
    HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, this, 0, nullptr);
    if (thread == nullptr) {
      FreeLibrary(self);
      ReportFailure(FailureKind::RemoteServer, "CreateThread", static_cast<long>(GetLastError()));
      return;
    }
    // Closing the handle does not stop the thread. Its end shows in running_; nothing waits on the
    // handle.
    CloseHandle(thread);
    running_ = true;
  }

  void Run() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
      ReportFailure(FailureKind::RemoteServer, "WSAStartup", WSAGetLastError());
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
      return;
    }
    std::vector<View> views;
    while (Sync(views)) {
      if (!views.empty()) Turn(views);
    }
    WSACleanup();
  }

  // Takes up the records' remote lines; false (and the thread ends) once no view is wanted.
  bool Sync(std::vector<View>& views) {
    // The wanted windows are copied so that the lock is held only briefly: sockets are closed and
    // opened below without it, and the copied pointers keep the states alive meanwhile.
    std::vector<std::shared_ptr<WindowState>> wanted;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& w : windows_) {
        if (RemoteModeOf(w->remoteView.load()) != RemoteMode::Off && w->windowOpen.load()) wanted.push_back(w);
      }
      // The thread ends only once its sockets are closed, so that a new one can have the ports.
      if (wanted.empty() && views.empty()) {
        // Cleared under the lock that covered the check. A window switched on before the check is
        // in `wanted`; for one switched on after it, StartIfWanted finds running_ false and starts
        // a new thread.
        running_ = false;
        return false;
      }
    }
    for (auto it = views.begin(); it != views.end();) {
      const bool keep = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w == it->state; });
      if (keep) {
        ++it;
      } else {
        // When the last view goes, this round closes its sockets and still returns true; the next
        // one finds both lists empty and ends the thread.
        EndView(*it);
        it = views.erase(it);
      }
    }
    for (const auto& w : wanted) {
      auto found = std::find_if(views.begin(), views.end(), [&](const View& v) { return v.state == w; });
      if (found == views.end()) {
        // A fresh View has mode Off, port 0 and no token, so Settle sees a change and opens the
        // listeners in the same pass.
        views.emplace_back();
        views.back().state = w;
        found = views.end() - 1;
      }
      Settle(*found);
    }
    return true;
  }

  // Brings one view to its record's lines: listeners for the mode and port, the rate, the token.
  static void Settle(View& view) {
    WindowState& state = *view.state;
    const RemoteMode mode = RemoteModeOf(state.remoteView.load());
    const int32_t port = state.remotePort.load();
    const std::string token(state.remoteToken.load().View());
    const auto now = RemoteClock::now();
    if (token != view.token) {
      // A new address: every viewer and every connection of the old one goes.
      DropConnections(view, [](const Connection&) { return true; });
      view.token = token;
    }
    if (mode != view.mode || port != view.port) {
      // Going from network to loopback keeps the connections from this computer, and going the
      // other way keeps them all. A new port drops every one, since the address they came by no
      // longer holds.
      if (view.mode == RemoteMode::Network && mode == RemoteMode::Loopback) {
        DropConnections(view, [](const Connection& c) { return !c.peerIsLoopback; });
      }
      if (port != view.port) DropConnections(view, [](const Connection&) { return true; });
      // The old listeners must close before ListenFor runs: they hold their port exclusively, so
      // the view's own socket would make a new bind on that port fail.
      view.listeners.clear();
      view.mode = mode;
      view.port = port;
      view.portTakenSaid = false;
      // Reset so that the two-second pause between tries does not hold back the new mode or port.
      view.listenTriedAt = {};
      view.reportedHost = ReportedHost(mode);
      view.hostCheckedAt = now;
    } else if (mode == RemoteMode::Network && now - view.hostCheckedAt > std::chrono::seconds(5)) {
      view.reportedHost = ReportedHost(mode);  // the network may have changed under the view
      view.hostCheckedAt = now;
    }
    // A taken port is tried again now and then; it is said once.
    if (view.listeners.empty() && now - view.listenTriedAt >= std::chrono::seconds(2)) {
      view.listenTriedAt = now;
      const bool listening = ListenFor(mode, port, view.listeners);
      // Stored at each try, so the flag clears by itself once the port is free and a later try
      // succeeds.
      state.remotePortTaken.store(!listening);
      if (!listening && !view.portTakenSaid) {
        view.portTakenSaid = true;
        char line[160];
        std::snprintf(line, sizeof line,
                      "Orvik: the remote view cannot listen on port %d: another program or window has it\n",
                      static_cast<int>(port));
        WriteDebugLine(line);
      }
    }
    view.framesPerSecond = RemoteFrameRateOf(state.remoteFrameRate.load());
    TellFeed(view);
  }

  // Passes the viewer count and rate on to the window only when one of them differs from what it
  // was last told, since this is called more than once a round.
  static void TellFeed(View& view) {
    const int32_t viewers = view.counts.Viewers();
    if (viewers == view.viewersTold && view.framesPerSecond == view.rateTold) return;
    view.state->remote.SetViewers(viewers, view.framesPerSecond);
    view.viewersTold = viewers;
    view.rateTold = view.framesPerSecond;
  }

  // Closes the connections that `which` picks, then erases those without a socket. Because it
  // shortens the list, it is called only on Sync's side, through Settle and EndView, and not while
  // Turn walks the list by index.
  template <typename Which>
  static void DropConnections(View& view, Which which) {
    for (auto& connection : view.connections) {
      if (connection && which(*connection)) Forget(view, *connection);
    }
    view.connections.erase(std::remove_if(view.connections.begin(), view.connections.end(),
                                          [](const auto& c) { return !c->socket.Valid(); }),
                           view.connections.end());
  }

  // Closes a connection and gives back its place; a viewer's presses are released.
  static void Forget(View& view, Connection& connection) {
    // Lets a connection be forgotten twice in one turn, say by a failed send and then again by its
    // caller, without giving back its place in the counts a second time.
    if (!connection.socket.Valid()) return;
    switch (connection.kind) {
      case Connection::Kind::Waiting:
        view.counts.CloseWaiting();
        break;
      case Connection::Kind::Kept:
        view.counts.CloseKept();
        break;
      case Connection::Kind::Viewer:
        view.counts.CloseViewer();
        EndRemoteSource(*view.state, connection.source);
        break;
    }
    connection.socket.Close();
  }

  // Leaves the window with no viewers and no taken port. Dropping the connections goes through
  // Forget, which also ends each viewer's input source.
  static void EndView(View& view) {
    DropConnections(view, [](const Connection&) { return true; });
    view.listeners.clear();
    view.state->remotePortTaken.store(false);
    view.state->remote.SetViewers(0, view.framesPerSecond);
    view.state->remote.WakeStreams();
  }

  // One turn: wait for the sockets (briefly while pictures may come), then serve what is ready.
  void Turn(std::vector<View>& views) {
    std::vector<WSAPOLLFD> polled;
    // How many connections of each view were polled. AcceptAll adds new ones during the turn, and
    // those have no entry in `polled`.
    std::vector<std::size_t> polledConnections;
    bool anyViewer = false;
    const auto now = RemoteClock::now();
    for (View& view : views) {
      for (const Socket& listener : view.listeners) polled.push_back({listener.Get(), POLLRDNORM, 0});
      for (const auto& connection : view.connections) {
        SHORT events = POLLRDNORM;
        // Asks for writability only when bytes are due now. An idle socket is nearly always
        // writable, so asking regardless would make WSAPoll return at once and the thread spin; a
        // held refusal is left out until its time for the same reason.
        if (connection->sent < connection->out.size() && connection->sendFrom <= now) events |= POLLWRNORM;
        polled.push_back({connection->socket.Get(), events, 0});
        anyViewer = anyViewer || connection->kind == Connection::Kind::Viewer;
      }
      polledConnections.push_back(view.connections.size());
    }
    // A new picture does not wake the poll, so with a viewer the wait is short: at 30 a second one
    // is due about every 33 ms, and 4 ms adds little to that. Otherwise 40 ms is also roughly how
    // long a changed setting waits to be noticed.
    const int timeout = anyViewer ? 4 : 40;
    // WSAPoll fails on an empty list, so when no view has a socket, as with a taken port, the
    // thread sleeps instead.
    if (polled.empty()) {
      Sleep(static_cast<DWORD>(timeout));
    } else if (WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeout) == SOCKET_ERROR) {
      ReportFailure(FailureKind::RemoteServer, "WSAPoll", WSAGetLastError());
      Sleep(static_cast<DWORD>(timeout));
    }
    // Walks `polled` in the order it was filled: for each view the listeners, then the
    // connections. It has to step past every entry, handled or not, or a result would be applied
    // to the wrong socket.
    std::size_t at = 0;
    for (std::size_t v = 0; v < views.size(); ++v) {
      View& view = views[v];
      for (const Socket& listener : view.listeners) {
        if (polled[at++].revents & POLLRDNORM) AcceptAll(view, listener.Get());
      }
      for (std::size_t i = 0; i < polledConnections[v]; ++i, ++at) {
        // The list holds pointers, so this reference stays good when the list grows. AcceptAll may
        // already have closed this connection to make room; recv then fails on the empty handle,
        // and Forget does nothing more.
        Connection& connection = *view.connections[i];
        const SHORT revents = polled[at].revents;
        if (revents & (POLLERR | POLLNVAL)) {
          Forget(view, connection);
          continue;
        }
        // A hang-up is read as well: recv hands over what is left, or the 0 or error on which Read
        // forgets the connection.
        if (revents & (POLLRDNORM | POLLHUP)) Read(view, connection);
        if (connection.socket.Valid() && (revents & POLLWRNORM)) Write(view, connection);
      }
      Serve(view);
      view.connections.erase(std::remove_if(view.connections.begin(), view.connections.end(),
                                            [](const auto& c) { return !c->socket.Valid(); }),
                             view.connections.end());
      TellFeed(view);
    }
  }

  static void AcceptAll(View& view, SOCKET listener) {
    // At most 64 from one listener in a turn, so a rush of new connections does not hold up the
    // ones already open. The rest wait in the backlog for the next turn.
    for (int i = 0; i < 64; ++i) {
      sockaddr_storage peer{};
      int length = sizeof peer;
      Socket accepted(accept(listener, reinterpret_cast<sockaddr*>(&peer), &length));
      if (!accepted.Valid()) return;
      if (!MakeNonBlocking(accepted.Get())) continue;
      // Over the cap for connections without a token, the one that has waited longest goes: idle
      // ones cannot pile up, and cannot keep out a viewer, whose request comes at once.
      if (!view.counts.TryOpenWaiting()) {
        Connection* oldest = nullptr;
        for (const auto& c : view.connections) {
          // The earliest deadline stands for the longest wait. Refuse sets a later deadline, so a
          // refused connection counts as younger than it is.
          if (c->socket.Valid() && c->kind == Connection::Kind::Waiting &&
              (!oldest || c->deadline < oldest->deadline)) {
            oldest = c.get();
          }
        }
        if (oldest == nullptr) continue;
        Forget(view, *oldest);
        if (!view.counts.TryOpenWaiting()) continue;
      }
      BOOL on = TRUE;
      // Sends small writes at once, such as the bare answers to input, rather than letting Nagle's
      // algorithm gather them.
      setsockopt(accepted.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
      auto connection = std::make_unique<Connection>();
      connection->socket = std::move(accepted);
      connection->peer = PeerName(peer, length);
      connection->peerIsLoopback = IsLoopbackPeer(peer);
      connection->deadline = RemoteClock::now() + kWaitingTimeout;
      view.connections.push_back(std::move(connection));
    }
  }

  static void Read(View& view, Connection& connection) {
    char buffer[4096];
    const int got = recv(connection.socket.Get(), buffer, sizeof buffer, 0);
    // 0 means the peer has closed its side; WSAEWOULDBLOCK only means that nothing is there yet,
    // and the connection stays.
    if (got == 0 || (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) {
      Forget(view, connection);
      return;
    }
    if (got < 0) return;
    // A viewer sends nothing more; a connection that is answering does not read ahead.
    if (connection.kind == Connection::Kind::Viewer || connection.closeWhenSent) return;
    connection.in.append(buffer, static_cast<std::size_t>(got));
    if (connection.in.size() > kRequestHeadLimit * 2) connection.in.resize(kRequestHeadLimit * 2);
    Parse(view, connection);
  }

  static void Parse(View& view, Connection& connection) {
    if (connection.sent < connection.out.size()) return;  // one answer at a time
    std::size_t used = 0;
    const HttpReader::State state = connection.reader.Feed(connection.in.data(), connection.in.size(), used);
    // Only what the reader has used goes. The rest may be the start of the next request and stays
    // until Write has sent this answer and calls Parse again.
    connection.in.erase(0, used);
    switch (state) {
      case HttpReader::State::NeedMore:
        if (connection.in.size() > kRequestHeadLimit) Refuse(view, connection, 431, false);
        return;
      case HttpReader::State::Malformed:
        Refuse(view, connection, 400, false);
        return;
      case HttpReader::State::TooLarge:
        Refuse(view, connection, 431, false);
        return;
      case HttpReader::State::BodySent:
        Refuse(view, connection, 413, false);
        return;
      case HttpReader::State::Ready:
        break;
    }
    const HttpRequest request = connection.reader.Request();
    connection.reader.Next();
    const RouteDecision decision = RouteRequest(request, ViewAccess{view.token, view.reportedHost, view.port});
    switch (decision.route) {
      case Route::Refused:
        // Only a wrong token or Host is paced; 400, 404 and 405 are sent without delay.
        Refuse(view, connection, decision.status, decision.status == 403 || decision.status == 421);
        return;
      case Route::Page:
        Answer(view, connection, "text/html; charset=utf-8", PageHtml(view.token), request.keepAlive);
        return;
      case Route::Script:
        Answer(view, connection, "text/javascript; charset=utf-8", std::string(kPageScript), request.keepAlive);
        return;
      case Route::Style:
        Answer(view, connection, "text/css; charset=utf-8", std::string(kPageStyle), request.keepAlive);
        return;
      case Route::Stream:
        OpenStream(view, connection, decision.viewer);
        return;
      case Route::Input:
        TakeInput(view, connection, decision, request.keepAlive);
        return;
    }
  }

  // A refusal says nothing about the map. Repeated 403s and 421s from one address are held back.
  static void Refuse(View& view, Connection& connection, int status, bool paced) {
    static constexpr std::string_view kBody = "Refused.\n";
    const milliseconds delay = paced ? view.pacer.Refuse(connection.peer, RemoteClock::now()) : milliseconds{0};
    connection.out = ResponseHead(status, "text/plain; charset=utf-8", kBody.size(), false);
    connection.out.append(kBody);
    connection.sent = 0;
    connection.closeWhenSent = true;
    // Nothing is sent from here. Serve, or a later turn's poll, calls Write once this time has
    // passed; until then the connection keeps its kind and its place.
    connection.sendFrom = RemoteClock::now() + delay;
    // A held refusal still ends: it is closed once sent, or by the waiting connections' timeout.
    connection.deadline = connection.sendFrom + kWaitingTimeout;
  }

  // Moves a connection to another kind, giving back its old place; false when the new kind is full.
  static bool Become(View& view, Connection& connection, Connection::Kind kind) {
    if (connection.kind == kind) return true;
    bool taken = true;
    // The new place is taken before the old one is given back. If there is none, the connection
    // still has its old place, and its kind still agrees with the counts.
    if (kind == Connection::Kind::Kept) taken = view.counts.TryOpenKept();
    if (kind == Connection::Kind::Viewer) taken = view.counts.TryOpenViewer();
    if (!taken) return false;
    if (connection.kind == Connection::Kind::Waiting) view.counts.CloseWaiting();
    if (connection.kind == Connection::Kind::Kept) view.counts.CloseKept();
    connection.kind = kind;
    return true;
  }

  static void Answer(View& view, Connection& connection, std::string_view type, const std::string& body,
                     bool keepAlive) {
    // With no Kept place free the request is answered all the same, and the connection closes
    // afterwards. Become is not reached when the client does not ask for keep-alive, so such a
    // connection takes no Kept place.
    const bool kept = keepAlive && Become(view, connection, Connection::Kind::Kept);
    connection.out = ResponseHead(200, type, body.size(), kept);
    connection.out += body;
    connection.sent = 0;
    connection.closeWhenSent = !kept;
    connection.sendFrom = RemoteClock::now();
    // One deadline covers both sending this answer and waiting for the next request.
    connection.deadline = RemoteClock::now() + kKeptTimeout;
    Write(view, connection);
  }

  static void OpenStream(View& view, Connection& connection, const std::string& key) {
    if (!Become(view, connection, Connection::Kind::Viewer)) {
      static constexpr std::string_view kBody = "This map has four viewers already.\n";
      connection.out = ResponseHead(503, "text/plain; charset=utf-8", kBody.size(), false);
      connection.out.append(kBody);
      connection.sent = 0;
      connection.closeWhenSent = true;
      connection.sendFrom = RemoteClock::now();
      connection.deadline = RemoteClock::now() + kWaitingTimeout;
      Write(view, connection);
      return;
    }
    connection.source = view.nextSource++;
    // After 4294967295 the counter wraps to 0, which is the source of a connection that is no
    // viewer, so 0 is passed over.
    if (view.nextSource == 0) view.nextSource = 1;
    connection.viewerKey = key;
    connection.out = StreamHead();
    connection.sent = 0;
    connection.closeWhenSent = false;
    connection.sendFrom = RemoteClock::now();
    TellFeed(view);
    Write(view, connection);
  }

  static void TakeInput(View& view, Connection& connection, const RouteDecision& decision, bool keepAlive) {
    // Input comes on a different connection from the pictures, and the page's key ties the two
    // together. The pointers go out under the stream's source number, which is how Forget can
    // release them when the stream closes.
    const auto stream = std::find_if(view.connections.begin(), view.connections.end(), [&](const auto& c) {
      return c->socket.Valid() && c->kind == Connection::Kind::Viewer && c->viewerKey == decision.viewer;
    });
    std::vector<RemotePointer> pointers;
    int status = 204;
    if (stream == view.connections.end()) {
      status = 409;  // no picture stream of this viewer is open
    } else if (!ParseInputBatch(decision.events, (*stream)->source, pointers)) {
      status = 400;
    } else {
      for (const RemotePointer& pointer : pointers) {
        // The loop goes on after a pointer is turned away, so later ones still get their chance;
        // 429 says that at least one did not get through.
        if (!DeliverRemotePointer(*view.state, pointer)) status = 429;
      }
    }
    const bool kept = keepAlive && Become(view, connection, Connection::Kind::Kept);
    connection.out = ResponseHead(status, "", 0, kept);
    connection.sent = 0;
    connection.closeWhenSent = !kept;
    connection.sendFrom = RemoteClock::now();
    connection.deadline = RemoteClock::now() + kKeptTimeout;
    Write(view, connection);
  }

  static void Write(View& view, Connection& connection) {
    if (connection.sendFrom > RemoteClock::now()) return;
    while (connection.sent < connection.out.size()) {
      // At most 1 MiB for each send, which also keeps the length within an int. An answer of 2.5
      // MiB takes three calls or more.
      const int length = static_cast<int>(std::min<std::size_t>(connection.out.size() - connection.sent, 1 << 20));
      const int wrote = send(connection.socket.Get(), connection.out.data() + connection.sent, length, 0);
      if (wrote <= 0) {
        // The socket's buffer is full. `sent` keeps the place, and the next turn polls for
        // writability to go on from there.
        if (wrote < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return;
        Forget(view, connection);
        return;
      }
      connection.sent += static_cast<std::size_t>(wrote);
    }
    connection.out.clear();
    connection.sent = 0;
    if (connection.closeWhenSent) {
      shutdown(connection.socket.Get(), SD_SEND);
      Forget(view, connection);
      return;
    }
    // The next request may already be here.
    if (!connection.in.empty() && connection.kind == Connection::Kind::Kept) Parse(view, connection);
  }

  // Pictures for the viewers that have sent the last one, at most at the remote rate; timeouts.
  static void Serve(View& view) {
    const auto now = RemoteClock::now();
    // 30 a second gives 33 ms, and the 2 ms taken off below make it 31. The max keeps a rate of 0
    // from dividing by zero and treats it as one a second.
    const milliseconds interval{1000 / std::max(view.framesPerSecond, 1)};
    for (const auto& pointer : view.connections) {
      Connection& connection = *pointer;
      if (!connection.socket.Valid()) continue;
      if (connection.kind == Connection::Kind::Viewer) {
        // No picture is queued behind an unfinished one, so `out` holds one at most, and a slow
        // viewer gets fewer pictures instead of a growing backlog.
        if (connection.sent < connection.out.size() || now < connection.nextPicture) continue;
        RemotePicture picture;
        // The zero wait is needed because this thread serves every view: waiting here for one
        // window's picture would hold up all other connections.
        if (!view.state->remote.WaitPicture(connection.pictureSeen, milliseconds{0}, picture) || !picture.bytes) {
          continue;
        }
        connection.pictureSeen = picture.sequence;
        connection.nextPicture = now + interval - milliseconds{2};  // a little early: turns come every few ms
        connection.out = StreamPartHead(picture.bytes->size());
        connection.out.append(reinterpret_cast<const char*>(picture.bytes->data()), picture.bytes->size());
        connection.out.append(kStreamPartEnd);
        connection.sent = 0;
        Write(view, connection);
      } else if (now >= connection.deadline) {
        // The deadline is checked before the pending bytes, so an answer that is not through by
        // then is cut off.
        Forget(view, connection);
      } else if (connection.sent < connection.out.size() && connection.sendFrom <= now) {
        Write(view, connection);
      }
    }
  }

  std::mutex mutex_;  // guards windows_, running_ and module_
  std::vector<std::shared_ptr<WindowState>> windows_;
  bool running_ = false;
  HMODULE module_ = nullptr;
};

// Built at the first call and shared by the whole process; the language ensures that two threads
// calling it first do not build two.
RemoteServer& Server() {
  static RemoteServer server;
  return server;
}

}  // namespace

void OpenRemoteView(const std::shared_ptr<WindowState>& state) { Server().Open(state); }
void CloseRemoteView(WindowState& state) { Server().Close(state); }
void RemoteViewChanged(WindowState& state) { Server().Changed(state); }
// The server needs no call here: Settle compares the tokens every round and drops the old
// connections once it sees the new one.
void RenewRemoteToken(WindowState& state) { ReplaceRemoteToken(state); }

// Works out the host afresh on the caller's thread. After a network change it can therefore be
// ahead of the host the server checks requests against, which is renewed only about every five
// seconds.
std::string RemoteViewAddress(WindowState& state) {
  const RemoteMode mode = RemoteModeOf(state.remoteView.load());
  return RemoteViewAddressOf(state, mode == RemoteMode::Network ? ReportedHost(mode) : std::string());
}

}  // namespace orvik
