// The view's page, served from the plugin itself: the picture scaled to the viewport with its aspect
// kept, and the pointer and fingers over it sent back to the server. Nothing comes from elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

// The page's HTML; its script and stylesheet are named with the token, which every request needs.
std::string PageHtml(std::string_view token);
extern const std::string_view kPageScript;
extern const std::string_view kPageStyle;

// The multipart boundary between the stream's pictures.
inline constexpr std::string_view kStreamBoundary = "orvikpicture";

// A response's head with the headers every answer carries (no caching, no referrer, no sniffing, no
// framing, nothing from another origin; no CORS headers at all).
std::string ResponseHead(int status, std::string_view contentType, std::size_t length, bool keepAlive);
// The picture stream's head: a multipart reply that never ends on its own.
std::string StreamHead();
// One picture of the stream, closed by the boundary so that the browser shows it at once.
std::string StreamPartHead(std::size_t length);
inline constexpr std::string_view kStreamPartEnd = "\r\n--orvikpicture\r\n";

}  // namespace orvik
