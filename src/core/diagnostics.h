#pragma once

#include <string_view>

namespace zovan {

// Writes one diagnostic line ("DEBUG: ...", "Error: ...") to standard output, whole and flushed:
// the process ends with _exit, so nothing may wait in a buffer. The line is written as
// printable_text (diagnostic_text.h) shows it, cut at 2000 characters, so it stays one line
// whatever it holds. Safe from any thread.
void write_diagnostic(std::string_view line);

// Writes one line of the event layer's own reports (handler failures, refused requests) to
// standard error, shown as write_diagnostic shows its lines. A line already written five times in
// the second that began with the first of them is left out and counted (repeat_filter.h), so one
// client repeating a bad event cannot flood the log. Safe from any thread.
void write_event_report(std::string_view line);

}  // namespace zovan
