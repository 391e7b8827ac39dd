// One request read off a connection, by Boost.Beast's parser: the request line and headers within
// their cap, no body at all (the view takes only GETs), and what the routing needs of it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace orvik {

// What a complete request carries for the routing.
struct HttpRequest {
  bool isGet = false;
  std::string target;  // path and query as sent
  std::string host;    // the Host header ("" when absent)
  bool keepAlive = false;
};

// The request line and all headers together; a longer head is refused with 431.
inline constexpr std::size_t kRequestHeadLimit = 4096;

class HttpReader {
 public:
  enum class State {
    NeedMore,   // the request is not complete yet
    Ready,      // `Request()` holds it; `Next()` starts the connection's next request
    Malformed,  // 400
    TooLarge,   // the head is over its cap: 431
    BodySent,   // the request has a body: 413
  };

  HttpReader();
  ~HttpReader();
  HttpReader(const HttpReader&) = delete;
  HttpReader& operator=(const HttpReader&) = delete;

  // Hands the parser bytes; `used` says how many it took (the rest belongs to a later request).
  State Feed(const char* data, std::size_t size, std::size_t& used);
  const HttpRequest& Request() const { return request_; }
  void Next();

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
  HttpRequest request_;
};

}  // namespace orvik
