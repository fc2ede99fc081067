#pragma once

namespace zovan::platform {

// Declares the process DPI-aware before any window or grabber exists, so captures and window
// sizes are in real pixels. Silent in every case; a no-op where the platform has no such notion.
void make_process_dpi_aware();

}  // namespace zovan::platform
