#include "core/event_args.h"

#include <stdexcept>

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace zovan {
namespace {

struct TruthCase {
  const char* json;
  bool expected;
};

TEST(TruthValue, FollowsTheEventFieldRule) {
  const TruthCase cases[] = {
      {"false", false}, {"true", true},    {"null", false},     {"0", false},
      {"-0", false},    {"0.0", false},    {"-0.0", false},     {"0e5", false},
      {"1", true},      {"-1", true},      {"0.5", true},       {"18446744073709551615", true},
      {"\"\"", false},  {"\"false\"", true}, {"\"0\"", true},   {"\"no\"", true},
      {"[]", false},    {"[0]", true},     {"{}", false},       {"{\"a\":0}", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(truth_value(boost::json::parse(c.json)), c.expected) << c.json;
  }
}

TEST(FieldOr, AbsentFieldTakesTheDefaultAndPresentOneComesAsSent) {
  const auto data = boost::json::parse(R"({"dx": 2.0, "dy": null, "s": "3"})");
  EXPECT_EQ(field_or(data, "monitor", 1), boost::json::value(1));
  EXPECT_TRUE(field_or(data, "dx", 0).is_double());
  EXPECT_TRUE(field_or(data, "dy", 0).is_null());
  EXPECT_EQ(field_or(data, "s", 0), boost::json::value("3"));
  EXPECT_TRUE(has_field(data, "dy"));
  EXPECT_FALSE(has_field(data, "monitor"));
}

TEST(FieldOr, NonObjectArgumentIsAFailure) {
  for (const char* text : {"[1,2]", "null", "\"dx\"", "3", "true"}) {
    const auto data = boost::json::parse(text);
    EXPECT_THROW(field_or(data, "dx", 0), std::invalid_argument) << text;
    EXPECT_THROW(has_field(data, "dx"), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace zovan
