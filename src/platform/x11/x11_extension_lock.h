#pragma once

#include <mutex>

namespace zovan::platform::x11 {

// libXext keeps each extension's per-display records in one list for the whole process and
// reads it without a lock, so threads that open, use and close displays with the same extensions
// at the same moment corrupt it (found as crashes with counting handlers beside the streamer).
// Grabbers hold this lock around every call that touches an extension, and around closing.
std::unique_lock<std::mutex> lock_x11_extensions();

}  // namespace zovan::platform::x11
