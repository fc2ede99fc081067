#include "input/integer_amount.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/diagnostic_text.h"

namespace zovan::input {
namespace {

[[noreturn]] void fail(const boost::json::value& amount, std::string_view why) {
  throw std::invalid_argument("cannot use amount " + printable_json(amount) +
                              " as a whole number of scroll steps: " + std::string(why));
}

std::string_view trim_ascii_space(std::string_view text) {
  constexpr std::string_view space = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::int64_t parse_decimal(const boost::json::value& amount, std::string_view text) {
  text = trim_ascii_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would accept a second sign; only digits may follow ours.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    fail(amount, "text must hold a decimal integer");
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (error != std::errc() || magnitude > max + (negative ? 1 : 0)) {
    fail(amount, "out of the 64-bit range");
  }
  // Unsigned negation gives the two's complement, so INT64_MIN comes out right too.
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

std::int64_t truncate(const boost::json::value& amount, double number) {
  const double whole = std::trunc(number);
  // 2^63 is exact as a double; NaN fails both comparisons.
  if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) {
    fail(amount, "out of the 64-bit range");
  }
  return static_cast<std::int64_t>(whole);
}

}  // namespace

std::int64_t integer_amount(const boost::json::value& amount) {
  switch (amount.kind()) {
    case boost::json::kind::int64:
      return amount.get_int64();
    case boost::json::kind::uint64:
      if (amount.get_uint64() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        fail(amount, "out of the 64-bit range");
      }
      return static_cast<std::int64_t>(amount.get_uint64());
    case boost::json::kind::double_:
      return truncate(amount, amount.get_double());
    case boost::json::kind::bool_:
      return amount.get_bool() ? 1 : 0;
    case boost::json::kind::string:
      return parse_decimal(amount, amount.get_string());
    default:
      fail(amount, "it must be a number, true, false or text holding a decimal integer");
  }
}

}  // namespace zovan::input
