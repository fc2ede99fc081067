#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What an Engine.IO request asks for, read from its target, and the server's fixed answers.
// Pure functions, no sockets.

namespace zovan::net::engine_io {

// The protocol's error codes, sent as HTTP 400 (403 for forbidden) {"code":N,"message":"..."}.
enum class ErrorCode : int {
  unknown_transport = 0,
  unknown_sid = 1,
  bad_handshake_method = 2,
  bad_request = 3,
  forbidden = 4,
  unsupported_protocol_version = 5,
};

enum class Transport { polling, websocket };

struct RequestQuery {
  Transport transport = Transport::polling;
  std::optional<std::string> sid;  // absent on a handshake
};

struct QueryResult {
  std::optional<RequestQuery> query;         // set when the target is acceptable
  ErrorCode error = ErrorCode::bad_request;  // meaningful when query is empty
};

// The request path the server answers; anything else is a 404.
inline constexpr std::string_view default_path = "/socket.io/";

// Whether `target` (path and query, as in the request line) is under the Engine.IO path.
bool is_engine_io_target(std::string_view target);

// Reads EIO, transport and sid from the query of `target`. EIO must be 4. The last of repeated
// keys counts, and an empty sid is none (a handshake). Refusals, checked in this order: an
// unparsable target is bad_request; a transport other than "polling" or "websocket" is
// unknown_transport; an EIO other than "4" is unsupported_protocol_version on a handshake and
// bad_request on a session's request. Method, session lookup and origin are the server's.
QueryResult parse_request_query(std::string_view target);

struct HandshakeSettings {
  std::chrono::milliseconds ping_interval;
  std::chrono::milliseconds ping_timeout;
  std::size_t max_payload;
  bool offer_websocket_upgrade;  // true for polling handshakes
};

// The data of the open packet: {"sid":...,"upgrades":[...],"pingInterval":...,...}.
std::string encode_open_data(std::string_view sid, const HandshakeSettings& settings);

// The JSON body of an error answer.
std::string encode_error_body(ErrorCode code);

// The protocol's message text for each code ("Transport unknown", "Session ID unknown", ...).
std::string_view error_message(ErrorCode code);

}  // namespace zovan::net::engine_io
