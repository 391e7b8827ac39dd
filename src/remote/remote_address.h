// Where a remote view is reached: the address it reports and the Host header a
// request must carry (against DNS rebinding, a name that points at this computer is refused).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

inline constexpr char kLoopbackHost[] = "127.0.0.1";

// "http://HOST:PORT/?t=TOKEN".
std::string RemoteViewUrl(std::string_view host, int32_t port, std::string_view token);

// A request's Host header is good when it names the reported host or a loopback literal (127.0.0.1,
// [::1]) with the view's port; nothing else, "localhost" included.
bool HostHeaderAllowed(std::string_view header, std::string_view reportedHost, int32_t port);

}  // namespace orvik
