#include "input/utf8.h"

#include <stdexcept>
#include <string>

namespace zovan::input {
namespace {

[[noreturn]] void malformed(std::size_t offset) {
  throw std::invalid_argument("text is not valid UTF-8 at byte " + std::to_string(offset));
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if ((lead & 0xe0) == 0xc0) {
      length = 2, cp = lead & 0x1f, smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3, cp = lead & 0x0f, smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4, cp = lead & 0x07, smallest = 0x10000;
    } else {
      malformed(i);
    }
    if (text.size() - i < length) malformed(i);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) malformed(i + k);
      cp = (cp << 6) | (next & 0x3f);
    }
    if (cp < smallest || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) malformed(i);
    out.push_back(cp);
    i += length;
  }
  return out;
}

}  // namespace zovan::input
