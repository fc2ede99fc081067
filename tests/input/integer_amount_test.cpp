#include "input/integer_amount.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

namespace zovan::input {
namespace {

struct AmountCase {
  const char* amount;                 // JSON as the client wrote it
  std::optional<std::int64_t> steps;  // nullopt: the conversion fails
};

TEST(IntegerAmount, ConvertsOrFails) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  const AmountCase cases[] = {
      // integers unchanged
      {"3", 3},
      {"-4", -4},
      {"0", 0},
      {"9223372036854775807", max},
      {"-9223372036854775808", min},
      // floating point truncated toward zero
      {"2.7", 2},
      {"2.9", 2},
      {"-2.9", -2},
      {"0.4", 0},
      {"-0.4", 0},
      {"3.0", 3},
      {"1e3", 1000},
      // booleans
      {"true", 1},
      {"false", 0},
      // decimal text with optional sign and surrounding white space
      {R"("3")", 3},
      {R"("-3")", -3},
      {R"("+7")", 7},
      {R"(" 12 ")", 12},
      {R"("\t-5\n")", -5},
      {R"("007")", 7},
      {R"("-9223372036854775808")", min},
      // any other text
      {R"("2.5")", std::nullopt},
      {R"("abc")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("  ")", std::nullopt},
      {R"("-")", std::nullopt},
      {R"("+-3")", std::nullopt},
      {R"("--3")", std::nullopt},
      {R"("- 3")", std::nullopt},
      {R"("3 4")", std::nullopt},
      {R"("0x10")", std::nullopt},
      {R"("1e3")", std::nullopt},
      {R"("9223372036854775808")", std::nullopt},
      // beyond 64 bits
      {"18446744073709551615", std::nullopt},
      {"1e300", std::nullopt},
      {"-9.3e18", std::nullopt},
      // values that are no amount at all
      {"null", std::nullopt},
      {"[3]", std::nullopt},
      {R"({"amount":3})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto amount = boost::json::parse(c.amount);
    if (c.steps) {
      EXPECT_EQ(integer_amount(amount), *c.steps) << c.amount;
    } else {
      EXPECT_THROW(integer_amount(amount), std::invalid_argument) << c.amount;
    }
  }
}

TEST(IntegerAmount, FailureQuotesTheValue) {
  try {
    integer_amount(boost::json::parse(R"("2.5")"));
    FAIL() << "no failure";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(R"("2.5")"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace zovan::input
