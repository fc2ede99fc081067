#pragma once

#include <string>

#include "net/engine_io/handshake.h"
#include "net/http/request_handler.h"

// The HTTP answers of the Engine.IO endpoint, with the CORS headers polling clients need.

namespace zovan::net::engine_io {

// 200 with `body`. Echoes the request's Origin with credentials allowed when it has one.
http::Response ok_answer(const http::Request& head, std::string body,
                         std::string_view content_type);
// The protocol's error answer: 403 for forbidden, 400 for the rest, {"code":N,"message":...}.
http::Response error_answer(const http::Request& head, ErrorCode code);
// 204 to a CORS preflight.
http::Response preflight_answer(const http::Request& head);
// 413 to a polling body over the payload limit.
http::Response too_large_answer(const http::Request& head);
// 503 to a handshake over the session limits; the client tries again later.
http::Response busy_answer(const http::Request& head);
// 404 to anything outside the Engine.IO path, without CORS headers.
http::Response not_found_answer(const http::Request& head);

}  // namespace zovan::net::engine_io
