#include "core/diagnostics.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "core/diagnostic_text.h"
#include "core/repeat_filter.h"

namespace zovan {
namespace {

// Longest line written. The client text in a line is already cut to piece_characters; this
// only holds back a line that some path builds from more than a few pieces.
constexpr std::size_t line_characters = 2000;

// One lock for both streams keeps lines whole when stdout and stderr share a terminal.
std::mutex& output_lock() {
  static std::mutex lock;
  return lock;
}

// One write per line: standard error has no buffer to join the pieces.
void write_locked(std::FILE* stream, std::string line) {
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stream);
}

}  // namespace

void write_diagnostic(std::string_view line) {
  // Escaped again whole, so that text no caller escaped still cannot break the line.
  const std::string shown = printable_text(line, line_characters);
  std::lock_guard guard(output_lock());
  write_locked(stdout, shown);
  std::fflush(stdout);
}

void write_event_report(std::string_view line) {
  const std::string shown = printable_text(line, line_characters);
  std::lock_guard guard(output_lock());
  // Under the output lock, like the stream it guards.
  static RepeatFilter repeats;
  for (const auto& written : repeats.pass(shown, RepeatFilter::Clock::now())) {
    write_locked(stderr, written);
  }
  std::fflush(stderr);
}

}  // namespace zovan
