#pragma once

// Text at the Win32 boundary, for the Windows-only code of any library (capture, input, the
// shell's window and tray). Include it only from files CMake compiles for Windows.

#include <string>
#include <string_view>

namespace zovan::platform::win32 {

// Converts between UTF-8 and the UTF-16 of the W entry points; invalid input becomes U+FFFD.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

// "<what> failed: <text of GetLastError()>", for exception messages.
std::string last_error_message(std::string_view what);

}  // namespace zovan::platform::win32
