#pragma once

#include <string>
#include <string_view>

namespace zovan::input {

// The characters type_text hands the injector for UTF-8 `text`: its code points, each line break
// (CR LF, CR or LF) as one line feed. Throws std::invalid_argument for malformed UTF-8 (as
// decode_utf8) and for a control character other than tab and the line breaks, which no key types.
std::u32string typeable_characters(std::string_view text);

}  // namespace zovan::input
