#pragma once

#include <optional>
#include <string>
#include <string_view>

// RFC 4648 base64 (standard alphabet), for binary messages carried in polling bodies.

namespace zovan::net::engine_io {

// Padded base64 of `bytes`.
std::string base64_encode(std::string_view bytes);

// The bytes of `text`, padded or not. nullopt when it holds a character outside the alphabet,
// misplaced padding or a length no encoder produces.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zovan::net::engine_io
