#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include <windows.h>

namespace zovan::platform::win32 {

// The system's own text for an error code (GetLastError, WSAGetLastError), in UTF-8, without the
// trailing line break; the number in decimal when the system has no text for it.
std::string error_text(DWORD code);

// Win32 and Winsock error codes, described by error_text (the standard library's
// system_category has no Windows texts with mingw).
const std::error_category& windows_category();

// "<what> failed: <text of GetLastError()>", for exception messages.
std::string last_error_message(std::string_view what);

// Converts between UTF-8 and the UTF-16 of the W entry points; invalid input becomes U+FFFD.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace zovan::platform::win32
