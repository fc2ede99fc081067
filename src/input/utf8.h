#pragma once

#include <string>
#include <string_view>

namespace zovan::input {

// The code points of UTF-8 `text`. Throws std::invalid_argument, naming the byte offset, for
// malformed input: stray or missing continuation bytes, overlong forms, surrogates, values past
// U+10FFFF.
std::u32string decode_utf8(std::string_view text);

}  // namespace zovan::input
