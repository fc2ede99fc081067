#include "core/diagnostic_text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <boost/json/serialize.hpp>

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

std::string text_without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", byte);
      out += escape.data();
    }
  }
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

std::string diagnostic_text(const boost::json::value& value) {
  if (const auto* text = value.if_string()) return text_without_controls(*text);
  return text_without_controls(json_text(value));
}

}  // namespace zovan
