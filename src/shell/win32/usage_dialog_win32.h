#pragma once

#include <windows.h>

namespace zovan::shell::win32 {

// Opens a new usage dialog: its own top-level window, above all others, not modal. Each call
// opens another; each closes itself when the user closes it.
void open_usage_dialog(HINSTANCE instance, UINT dpi);

}  // namespace zovan::shell::win32
