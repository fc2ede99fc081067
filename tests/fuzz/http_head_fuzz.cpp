#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "net/engine_io/answers.h"
#include "net/engine_io/handshake.h"
#include "net/origin_policy.h"

#include "fuzz_check.h"

using namespace zovan::net;
using zovan::fuzz::check;
namespace bhttp = boost::beast::http;

namespace {

std::optional<std::string_view> field(const http::Request& head, bhttp::field name) {
  const auto found = head.find(name);
  if (found == head.end()) return std::nullopt;
  return std::string_view(found->value().data(), found->value().size());
}

// Whatever a peer put in the request, an answer's head ends at its one blank line.
void check_answer(const http::Response& answer) {
  std::ostringstream out;
  out << answer.base();
  const auto text = out.str();
  check(text.size() >= 4 && text.ends_with("\r\n\r\n"), "answer head ends with a blank line");
  check(text.find("\r\n\r\n") == text.size() - 4, "answer head has one blank line");
}

}  // namespace

// The input is what a peer sends on the port, read as the server reads a request head: the same
// head and body limits, then the checks the server makes before it reads a body, and the answers
// it may send back at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bhttp::request_parser<bhttp::string_body> parser;
  parser.header_limit(8 * 1024);
  parser.body_limit(1'000'000);
  boost::beast::error_code error;
  parser.put(boost::asio::buffer(data, size), error);
  if (!parser.is_header_done()) return 0;

  const http::Request& head = parser.get();
  const std::string_view target(head.target().data(), head.target().size());
  if (!engine_io::is_engine_io_target(target)) {
    check_answer(engine_io::not_found_answer(head));
    return 0;
  }
  const auto origin = field(head, bhttp::field::origin);
  const bool allowed = origin_allowed(origin, field(head, bhttp::field::host).value_or(""),
                                      OriginPolicy::local_network);
  check(origin.has_value() || allowed, "a request without Origin passes");
  (void)boost::beast::websocket::is_upgrade(head);
  const auto parsed = engine_io::parse_request_query(target);
  check(parsed.query.has_value() || parsed.error != engine_io::ErrorCode::forbidden,
        "a query is never refused as forbidden");
  for (int code = 0; code <= 5; ++code) {
    check_answer(engine_io::error_answer(head, static_cast<engine_io::ErrorCode>(code)));
  }
  check_answer(engine_io::preflight_answer(head));
  check_answer(engine_io::too_large_answer(head));
  check_answer(engine_io::ok_answer(head, "ok", "text/plain; charset=UTF-8"));
  return 0;
}
