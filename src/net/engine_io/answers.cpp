#include "net/engine_io/answers.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/status.hpp>

namespace zovan::net::engine_io {
namespace bhttp = boost::beast::http;

namespace {

enum class Cors { allow, withhold };

http::Response answer(const http::Request& head, bhttp::status status, std::string body,
                      std::string_view content_type, Cors cors = Cors::allow) {
  http::Response response{status, head.version()};
  if (!content_type.empty()) response.set(bhttp::field::content_type, content_type);
  if (auto origin = head.find(bhttp::field::origin); origin != head.end() && cors == Cors::allow) {
    // Polling from a page runs with credentials, which "*" does not allow: echo the origin.
    response.set(bhttp::field::access_control_allow_origin, origin->value());
    response.set(bhttp::field::access_control_allow_credentials, "true");
    response.set(bhttp::field::vary, "Origin");
  }
  response.body() = std::move(body);
  return response;
}

}  // namespace

http::Response ok_answer(const http::Request& head, std::string body,
                         std::string_view content_type) {
  return answer(head, bhttp::status::ok, std::move(body), content_type);
}

http::Response error_answer(const http::Request& head, ErrorCode code) {
  // A refused origin must not be able to read even the refusal.
  if (code == ErrorCode::forbidden) {
    return answer(head, bhttp::status::forbidden, encode_error_body(code), "application/json",
                  Cors::withhold);
  }
  return answer(head, bhttp::status::bad_request, encode_error_body(code), "application/json");
}

http::Response preflight_answer(const http::Request& head) {
  auto response = answer(head, bhttp::status::no_content, {}, {});
  response.set(bhttp::field::access_control_allow_methods, "GET, POST, OPTIONS");
  if (auto asked = head.find(bhttp::field::access_control_request_headers); asked != head.end()) {
    response.set(bhttp::field::access_control_allow_headers, asked->value());
  }
  return response;
}

http::Response too_large_answer(const http::Request& head) {
  return answer(head, bhttp::status::payload_too_large, "Payload Too Large", "text/plain");
}

http::Response busy_answer(const http::Request& head) {
  return answer(head, bhttp::status::service_unavailable, "Too many sessions", "text/plain");
}

http::Response not_found_answer(const http::Request& head) {
  // Nothing outside the endpoint is meant for pages, not even the refusal.
  return answer(head, bhttp::status::not_found, "Not Found", "text/plain", Cors::withhold);
}

}  // namespace zovan::net::engine_io
