#include "input/typeable_text.h"

#include <cstdint>
#include <stdexcept>

#include "input/utf8.h"

namespace zovan::input {

std::u32string typeable_characters(std::string_view text) {
  const std::u32string decoded = decode_utf8(text);
  std::u32string characters;
  characters.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const char32_t character = decoded[i];
    if (character == U'\r') {
      if (i + 1 < decoded.size() && decoded[i + 1] == U'\n') ++i;  // CR LF is one line break
      characters.push_back(U'\n');
      continue;
    }
    if (character != U'\n' && character != U'\t' &&
        (character < 0x20 || (character >= 0x7f && character < 0xa0))) {
      throw std::invalid_argument("cannot type control character " +
                                  std::to_string(static_cast<std::uint32_t>(character)) +
                                  ": only tab and line breaks have keys");
    }
    characters.push_back(character);
  }
  return characters;
}

}  // namespace zovan::input
