// Where a remote view is reached, and which Host headers name it.
#include "remote_address.h"

namespace orvik {

// Builds the link to a view and checks Host headers by cutting off the ":port" ending and
// comparing the rest exactly, letter case included.
std::string RemoteViewUrl(std::string_view host, int32_t port, std::string_view token) {
  std::string url = "http://";
  url.append(host);
  url += ':';
  url += std::to_string(port);
  url += "/?t=";
  url.append(token);
  return url;
}

bool HostHeaderAllowed(std::string_view header, std::string_view reportedHost, int32_t port) {
  const std::string suffix = ":" + std::to_string(port);
  // `<=` also refuses a header that is only ":8080", with no host before it.
  if (header.size() <= suffix.size() || header.substr(header.size() - suffix.size()) != suffix) return false;
  const std::string_view host = header.substr(0, header.size() - suffix.size());
  return host == kLoopbackHost || host == "[::1]" || (!reportedHost.empty() && host == reportedHost);
}

}  // namespace orvik
