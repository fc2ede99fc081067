#pragma once

#include <string_view>

namespace zovan {

// Writes one diagnostic line ("DEBUG: ...", "Error: ...") to standard output, whole and flushed:
// the process ends with _exit, so nothing may wait in a buffer. Safe from any thread.
void write_diagnostic(std::string_view line);

// Writes one line of the event layer's own reports (handler failures, refused requests) to
// standard error. Safe from any thread.
void write_event_report(std::string_view line);

}  // namespace zovan
