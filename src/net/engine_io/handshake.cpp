#include "net/engine_io/handshake.h"

#include <cstdint>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <boost/url/parse.hpp>

namespace zovan::net::engine_io {
namespace {

constexpr std::string_view supported_protocol = "4";

// The value of the last `key` in the query, as the reference server's query parsing keeps the
// last of repeated keys. nullopt when the key is absent.
std::optional<std::string> last_value(const boost::urls::url_view& url, std::string_view key) {
  std::optional<std::string> found;
  for (const auto& param : url.params()) {
    if (param.key == key) found = param.has_value ? param.value : std::string();
  }
  return found;
}

QueryResult refuse(ErrorCode code) { return QueryResult{std::nullopt, code}; }

}  // namespace

bool is_engine_io_target(std::string_view target) { return target.starts_with(default_path); }

QueryResult parse_request_query(std::string_view target) {
  const auto url = boost::urls::parse_origin_form(target);
  if (!url) return refuse(ErrorCode::bad_request);

  const auto transport = last_value(*url, "transport");
  RequestQuery query;
  if (transport == "polling") {
    query.transport = Transport::polling;
  } else if (transport == "websocket") {
    query.transport = Transport::websocket;
  } else {
    return refuse(ErrorCode::unknown_transport);
  }

  // An empty sid is no sid: the request is a handshake.
  query.sid = last_value(*url, "sid");
  if (query.sid && query.sid->empty()) query.sid.reset();

  // Every session here speaks revision 4, so another version on a session's request is a
  // protocol mismatch (bad request); on a handshake it is an unsupported version.
  if (last_value(*url, "EIO") != supported_protocol) {
    return refuse(query.sid ? ErrorCode::bad_request : ErrorCode::unsupported_protocol_version);
  }
  return QueryResult{std::move(query), ErrorCode::bad_request};
}

std::string encode_open_data(std::string_view sid, const HandshakeSettings& settings) {
  // Built field by field so the keys keep the order clients are used to seeing.
  boost::json::object open;
  open["sid"] = boost::json::string(sid);
  auto& upgrades = open["upgrades"].emplace_array();
  if (settings.offer_websocket_upgrade) upgrades.emplace_back("websocket");
  open["pingInterval"] = static_cast<std::int64_t>(settings.ping_interval.count());
  open["pingTimeout"] = static_cast<std::int64_t>(settings.ping_timeout.count());
  open["maxPayload"] = static_cast<std::uint64_t>(settings.max_payload);
  return boost::json::serialize(open);
}

std::string encode_error_body(ErrorCode code) {
  boost::json::object body;
  body["code"] = static_cast<int>(code);
  body["message"] = error_message(code);
  return boost::json::serialize(body);
}

std::string_view error_message(ErrorCode code) {
  switch (code) {
    case ErrorCode::unknown_transport:
      return "Transport unknown";
    case ErrorCode::unknown_sid:
      return "Session ID unknown";
    case ErrorCode::bad_handshake_method:
      return "Bad handshake method";
    case ErrorCode::bad_request:
      return "Bad request";
    case ErrorCode::forbidden:
      return "Forbidden";
    case ErrorCode::unsupported_protocol_version:
      return "Unsupported protocol version";
  }
  return "Bad request";
}

}  // namespace zovan::net::engine_io
