#include "screen/monitor_selection.h"

#include <stdexcept>

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace zovan::screen {
namespace {

struct SelectionCase {
  const char* requested;  // JSON as the client wrote it
  std::size_t list_length;
  int expected;  // the index, or -1 when the selection fails
};

TEST(MonitorSelection, PicksTheIndexOrFails) {
  const SelectionCase cases[] = {
      // whole numbers inside the list pick themselves
      {"1", 3, 1},
      {"2", 3, 2},
      // 0, negatives and numbers at or past the end fall back to monitor 1
      {"0", 3, 1},
      {"-3", 3, 1},
      {"3", 3, 1},
      {"7", 2, 1},
      {"2", 2, 1},
      {"18446744073709551615", 3, 1},
      {"-9223372036854775808", 3, 1},
      // booleans count as 0 and 1
      {"true", 3, 1},
      {"false", 3, 1},
      {"true", 2, 1},
      // fractions inside the list fail, fractions outside fall back
      {"2.5", 3, -1},
      {"2.0", 3, -1},
      {"2e0", 3, -1},
      {"0.5", 3, -1},
      {"-0.5", 3, 1},
      {"0.0", 3, 1},
      {"7.5", 3, 1},
      {"3.0", 3, 1},
      {"1e400", 3, 1},
      // anything that is not a number fails
      {"\"2\"", 3, -1},
      {"\"\"", 3, -1},
      {"null", 3, -1},
      {"[2]", 3, -1},
      {"{\"monitor\":2}", 3, -1},
      // with an empty list, numbers fall back to an entry that is not there
      {"1", 0, 1},
  };
  for (const auto& c : cases) {
    const auto requested = boost::json::parse(c.requested);
    if (c.expected < 0) {
      EXPECT_THROW(select_monitor_index(c.list_length, requested), std::invalid_argument)
          << c.requested << " of " << c.list_length;
    } else {
      EXPECT_EQ(select_monitor_index(c.list_length, requested),
                static_cast<std::size_t>(c.expected))
          << c.requested << " of " << c.list_length;
    }
  }
}

TEST(MonitorSelection, ReturnsTheChosenMonitorsRegion) {
  const platform::MonitorList two = {{0, 0, 3840, 1080}, {0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
  EXPECT_EQ(select_capture_region(two, 2), two[2]);
  EXPECT_EQ(select_capture_region(two, 3), two[1]);
  EXPECT_EQ(select_capture_region(two, -3), two[1]);
}

TEST(MonitorSelection, FailsWithoutAnyMonitor) {
  const platform::MonitorList only_desktop = {{0, 0, 800, 600}};
  EXPECT_THROW(select_capture_region(only_desktop, 1), std::out_of_range);
  EXPECT_THROW(select_capture_region({}, 1), std::out_of_range);
}

TEST(MonitorSelection, FailureNamesTheValue) {
  try {
    select_monitor_index(3, boost::json::value("2"));
    FAIL();
  } catch (const std::invalid_argument& failure) {
    EXPECT_NE(std::string(failure.what()).find("\"2\""), std::string::npos) << failure.what();
  }
}

}  // namespace
}  // namespace zovan::screen
