#pragma once

#include <string>

namespace zovan::net::engine_io {

// A fresh unguessable session id: 128 bits from the system's random source, base64url text.
// Whoever knows a polling session's id can post into it, so ids must not be predictable.
std::string new_session_id();

}  // namespace zovan::net::engine_io
