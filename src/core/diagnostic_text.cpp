#include "core/diagnostic_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <boost/json/serialize.hpp>
#include <boost/json/serializer.hpp>

namespace zovan {
namespace {

// Shortest text that reads back as the same double; a whole value keeps ".0" so that 2.0 stays
// distinguishable from the integer 2, which the monitor selection treats differently.
std::string double_text(double value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), error == std::errc{} ? end : buffer.data());
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // 'n': inf and nan
  return text;
}

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point; a
// length of 0 when the first byte does not begin one (stray continuation, overlong form,
// surrogate, past U+10FFFF, cut short).
struct Sequence {
  std::size_t length;
  char32_t code_point;
};

Sequence utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code_point = lead & 0x1f, smallest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code_point = lead & 0x0f, smallest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return {0, 0};
    code_point = (code_point << 6) | (byte(i) & 0x3f);
  }
  if (code_point < smallest || code_point > 0x10ffff ||
      (code_point >= 0xd800 && code_point <= 0xdfff)) {
    return {0, 0};
  }
  return {length, code_point};
}

void append_hex(std::string& out, const char* format, unsigned int value) {
  std::array<char, 8> escape{};
  std::snprintf(escape.data(), escape.size(), format, value);
  out += escape.data();
}

void append_character(std::string& out, std::string_view sequence, char32_t code_point) {
  if (code_point == U'\n') {
    out += "\\n";
  } else if (code_point == U'\r') {
    out += "\\r";
  } else if (code_point == U'\t') {
    out += "\\t";
  } else if (code_point < 0x20 || (code_point >= 0x7f && code_point <= 0x9f)) {
    append_hex(out, "\\u%04x", static_cast<unsigned int>(code_point));
  } else {
    out += sequence;
  }
}

// printable_text of `head`, the first bytes of a text `total_bytes` long.
std::string printable_head(std::string_view head, std::size_t total_bytes,
                           std::size_t max_characters) {
  std::string out;
  out.reserve(std::min(head.size(), max_characters) + 16);
  std::size_t at = 0;
  for (std::size_t shown = 0; at < head.size() && shown < max_characters; ++shown) {
    const auto [length, code_point] = utf8_sequence(head.substr(at));
    if (length == 0) {
      append_hex(out, "\\x%02x", static_cast<unsigned char>(head[at]));
      ++at;
    } else {
      append_character(out, head.substr(at, length), code_point);
      at += length;
    }
  }
  if (at < total_bytes) out += "\u2026[" + std::to_string(total_bytes) + " bytes]";
  return out;
}

std::string json_text(const boost::json::value& value);

template <typename Range, typename Element>
std::string joined(const Range& range, char open, char close, Element element) {
  std::string out(1, open);
  for (const auto& item : range) {
    if (out.size() > 1) out += ',';
    out += element(item);
  }
  return out + close;
}

// JSON text with numbers written as double_text does, so nested 2.0 is not shown as 2E0.
std::string json_text(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::double_:
      return double_text(value.get_double());
    case boost::json::kind::string:
      return boost::json::serialize(value.get_string());
    case boost::json::kind::array:
      return joined(value.get_array(), '[', ']', [](const auto& item) { return json_text(item); });
    case boost::json::kind::object:
      return joined(value.get_object(), '{', '}', [](const auto& member) {
        return boost::json::serialize(boost::json::string_view(member.key())) + ':' +
               json_text(member.value());
      });
    default:
      return boost::json::serialize(value);
  }
}

}  // namespace

std::string printable_text(std::string_view text, std::size_t max_characters) {
  return printable_head(text, text.size(), max_characters);
}

std::string printable_json(const boost::json::value& value) {
  // No character of JSON text takes more than six bytes (\u001b), so this holds every character
  // that can be shown.
  constexpr std::size_t kept = 6 * piece_characters + 8;
  boost::json::serializer writer;
  writer.reset(&value);
  std::string head;
  std::size_t total = 0;
  std::array<char, 4096> buffer{};
  while (!writer.done()) {
    const std::string_view piece = writer.read(buffer.data(), buffer.size());
    if (head.size() < kept) head.append(piece.substr(0, kept - head.size()));
    total += piece.size();
  }
  return printable_head(head, total, piece_characters);
}

std::string diagnostic_text(const boost::json::value& value) {
  if (const auto* text = value.if_string()) return printable_text(*text);
  return printable_text(json_text(value));
}

}  // namespace zovan
