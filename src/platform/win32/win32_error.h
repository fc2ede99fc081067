#pragma once

#include <string>
#include <system_error>

#include <windows.h>

#include "platform/win32_text.h"

namespace zovan::platform::win32 {

// The system's own text for an error code (GetLastError, WSAGetLastError), in UTF-8, without the
// trailing line break; the number in decimal when the system has no text for it.
std::string error_text(DWORD code);

// Win32 and Winsock error codes, described by error_text (the standard library's
// system_category has no Windows texts with mingw).
const std::error_category& windows_category();

}  // namespace zovan::platform::win32
