// Boost.Beast's request parser under the view's caps.
#include "http_reader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/parser.hpp>

namespace orvik {

namespace http = boost::beast::http;

struct HttpReader::Parser {
  http::request_parser<http::empty_body> parser;
  Parser() {
    parser.header_limit(static_cast<std::uint32_t>(kRequestHeadLimit));
    parser.body_limit(0);
    parser.eager(true);
  }
};

HttpReader::HttpReader() : parser_(std::make_unique<Parser>()) {}
HttpReader::~HttpReader() = default;

void HttpReader::Next() {
  parser_ = std::make_unique<Parser>();
  request_ = HttpRequest{};
}

HttpReader::State HttpReader::Feed(const char* data, std::size_t size, std::size_t& used) {
  used = 0;
  auto& parser = parser_->parser;
  boost::beast::error_code error;
  while (used < size && !parser.is_done()) {
    const std::size_t taken = parser.put(boost::asio::buffer(data + used, size - used), error);
    used += taken;
    if (error == http::error::need_more) break;  // the caller keeps the rest and adds to it
    if (error == http::error::header_limit) return State::TooLarge;
    if (error == http::error::body_limit) return State::BodySent;
    if (error) return State::Malformed;
    if (taken == 0) break;
  }
  // A request with a body is not what the page sends; refused before the body is read.
  if (parser.is_header_done() && (parser.chunked() || parser.content_length().value_or(0) != 0)) {
    return State::BodySent;
  }
  if (!parser.is_done()) return State::NeedMore;
  const auto& message = parser.get();
  request_.isGet = message.method() == http::verb::get;
  request_.target = std::string(message.target());
  request_.host = std::string(message[http::field::host]);
  request_.keepAlive = message.keep_alive();
  return State::Ready;
}

}  // namespace orvik
