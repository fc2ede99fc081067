#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zovan {

// Keeps a flood of one failure from flooding a log: a line is written at most `burst` times in a
// period (which begins with the first of them); further copies in that period are left out, and
// how many were is told once it is over. A client repeating one bad event thousands of times a
// second then costs the log a few lines a second, while the same mistake made a few times in a
// row still shows each time, and different lines pass as they come. Not thread-safe: the caller
// serialises.
class RepeatFilter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RepeatFilter(Clock::duration period = std::chrono::seconds(1), std::size_t burst = 5,
                        std::size_t remembered = 32);

  // The lines to write, in order, for `line` coming at `now`: first a note "left out N more of:
  // LINE" for each remembered line whose copies were left out and whose period is over (or that
  // is forgotten to make room), then `line` itself unless it is left out. At most `remembered`
  // lines are remembered, the one whose period began longest ago forgotten first.
  std::vector<std::string> pass(std::string_view line, Clock::time_point now);

 private:
  struct Entry {
    std::string line;
    Clock::time_point period_start;
    std::size_t written = 1;  // in this period
    std::uint64_t left_out = 0;
  };

  static std::string note(Entry& entry);

  Clock::duration period_;
  std::size_t burst_;
  std::size_t remembered_;
  std::vector<Entry> entries_;
};

}  // namespace zovan
