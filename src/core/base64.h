#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// RFC 4648 base64 (standard alphabet, "=" padding, no line breaks): binary messages carried in
// polling bodies, and the screen frames' JPEG bytes.

namespace zovan {

// Padded base64 of `bytes`.
std::string base64_encode(std::string_view bytes);

// Replaces `text` with the padded base64 of `bytes`, reusing the string's capacity.
void base64_encode(std::span<const std::uint8_t> bytes, std::string& text);

// The bytes of `text`, padded or not. nullopt when it holds a character outside the alphabet,
// misplaced padding or a length no encoder produces.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zovan
