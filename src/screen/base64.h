#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zovan::screen {

// Replaces `text` with the base64 form of `bytes`: RFC 4648 standard alphabet, "=" padding, no
// line breaks. Reuses the string's capacity.
void base64_encode(std::span<const std::uint8_t> bytes, std::string& text);

}  // namespace zovan::screen
