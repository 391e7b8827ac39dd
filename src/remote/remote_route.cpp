// The view's routing: method, Host and token first, then the path.
#include "remote_route.h"

#include "remote_address.h"
#include "remote_token.h"

namespace orvik {

// Checks a request's method, Host and token in that order and stops at the first that fails, so
// the path is looked at only once all three hold. RouteRequest then picks the route by path,
// reading the token and the viewer's values through QueryValue, which returns views into the
// target it was handed.
std::string_view QueryValue(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    // In "v=ab&e=x" the '&' is at 4: the pair is "v=ab", and five characters go, leaving "e=x".
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) return pair.substr(equals + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

bool IsViewerKey(std::string_view key) {
  if (key.size() < 8 || key.size() > 32) return false;
  for (char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

RouteDecision RouteRequest(const HttpRequest& request, const ViewAccess& access) {
  RouteDecision decision;
  if (!request.isGet) {
    decision.status = 405;
    return decision;
  }
  if (!HostHeaderAllowed(request.host, access.reportedHost, access.port)) {
    decision.status = 421;
    return decision;
  }
  // Every path, a wrong one included, needs the token: without it nothing tells what is served here.
  if (!TokenMatches(QueryValue(request.target, "t"), access.token)) {
    decision.status = 403;
    return decision;
  }
  const std::string_view target = request.target;
  const std::string_view path = target.substr(0, target.find('?'));
  // Only the status changes here. The route stays Refused, so a branch below that fails must put
  // its own status over the 200.
  decision.status = 200;
  if (path == "/") {
    decision.route = Route::Page;
  } else if (path == "/page.js") {
    decision.route = Route::Script;
  } else if (path == "/page.css") {
    decision.route = Route::Style;
  } else if (path == "/stream" || path == "/input") {
    decision.viewer = std::string(QueryValue(target, "v"));
    if (!IsViewerKey(decision.viewer)) {
      decision.status = 400;
      return decision;
    }
    decision.route = path == "/stream" ? Route::Stream : Route::Input;
    decision.events = std::string(QueryValue(target, "e"));
  } else {
    decision.status = 404;
  }
  return decision;
}

}  // namespace orvik
