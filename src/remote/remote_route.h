// What the view answers a complete request: the checks every request passes (GET, Host, token) in
// the order that tells an attacker least, then the page's parts, the picture stream and the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "http_reader.h"

namespace orvik {

// What a request is checked against: the view's token and the host its address names.
struct ViewAccess {
  std::string_view token;
  std::string_view reportedHost;  // "" while only loopback literals may be named
  int32_t port = 0;
};

enum class Route { Refused, Page, Script, Style, Stream, Input };

struct RouteDecision {
  Route route = Route::Refused;
  int status = 403;    // for Refused: 400, 403, 404, 405 or 421
  std::string viewer;  // Stream and Input: the page's key for its viewer
  std::string events;  // Input: the batch (input_batch.h)
};

RouteDecision RouteRequest(const HttpRequest& request, const ViewAccess& access);

// The value of `name` in the target's query, as sent ("" when it is not there). The page sends only
// unreserved characters, so nothing is decoded: an encoded value matches nothing.
std::string_view QueryValue(std::string_view target, std::string_view name);

// A viewer's key: 8 to 32 digits or lowercase letters.
bool IsViewerKey(std::string_view key);

}  // namespace orvik
