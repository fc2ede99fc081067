#include "core/diagnostics.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace zovan {
namespace {

void write_line(std::FILE* stream, std::string_view line) {
  // One lock for both streams keeps lines whole when stdout and stderr share a terminal.
  static std::mutex lock;
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line);
  whole.push_back('\n');
  std::lock_guard guard(lock);
  std::fwrite(whole.data(), 1, whole.size(), stream);
  std::fflush(stream);
}

}  // namespace

void write_diagnostic(std::string_view line) { write_line(stdout, line); }

void write_event_report(std::string_view line) { write_line(stderr, line); }

}  // namespace zovan
