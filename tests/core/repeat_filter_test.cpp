#include "core/repeat_filter.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zovan {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class RepeatFilterTest : public ::testing::Test {
 protected:
  // The lines written for `line` at `at` after the start.
  Lines pass(const std::string& line, RepeatFilter::Clock::duration at) {
    return filter.pass(line, start + at);
  }

  // Two copies a second, three lines remembered.
  RepeatFilter filter{1s, 2, 3};
  RepeatFilter::Clock::time_point start{};
};

TEST_F(RepeatFilterTest, LeavesOutCopiesPastTheBurstAndCountsThem) {
  EXPECT_EQ(pass("A", 0ms), Lines{"A"});
  EXPECT_EQ(pass("A", 1ms), Lines{"A"});
  for (int i = 3; i <= 3000; ++i) {
    EXPECT_EQ(pass("A", std::chrono::milliseconds(i / 4)), Lines{}) << i;
  }
  EXPECT_EQ(pass("A", 1000ms), (Lines{"left out 2998 more of: A", "A"}));
  EXPECT_EQ(pass("A", 1500ms), Lines{"A"});
  EXPECT_EQ(pass("A", 1600ms), Lines{});
  EXPECT_EQ(pass("A", 2000ms), (Lines{"left out 1 more of: A", "A"}));
  // With nothing left out there is no note.
  EXPECT_EQ(pass("A", 3000ms), Lines{"A"});
}

TEST_F(RepeatFilterTest, DifferentLinesPassAsTheyCome) {
  for (const char* line : {"A", "B", "A", "C", "B"}) EXPECT_EQ(pass(line, 1ms), Lines{line});
  EXPECT_EQ(pass("A", 2ms), Lines{});
}

TEST_F(RepeatFilterTest, TellsTheCountWhenAnyLineComesAfterThePeriod) {
  for (auto at : {0ms, 10ms, 20ms, 30ms}) pass("A", at);
  EXPECT_EQ(pass("B", 500ms), Lines{"B"});
  EXPECT_EQ(pass("C", 1100ms), (Lines{"left out 2 more of: A", "C"}));
  EXPECT_EQ(pass("A", 1200ms), Lines{"A"});
}

TEST_F(RepeatFilterTest, ForgetsTheOldestLineAndTellsItsCount) {
  for (auto at : {0ms, 1ms, 2ms}) pass("A", at);
  pass("B", 3ms);
  pass("C", 4ms);
  // Room for three: A goes, and its left-out copy is told then.
  EXPECT_EQ(pass("D", 5ms), (Lines{"left out 1 more of: A", "D"}));
  EXPECT_EQ(pass("A", 6ms), Lines{"A"});  // forgotten, so new again; B made room
  EXPECT_EQ(pass("B", 7ms), Lines{"B"});
}

}  // namespace
}  // namespace zovan
