#pragma once

#include <functional>

#include <windows.h>

namespace zovan::platform::win32 {

// Looks up an exported function; null when the library or the function is missing.
using FunctionLookup = std::function<FARPROC(const wchar_t* library, const char* function)>;

// Loads `library` from the system folder only (never from the working directory) and finds
// `function` in it. The library stays loaded for the rest of the process.
FARPROC find_system_function(const wchar_t* library, const char* function);

// shcore SetProcessDpiAwareness(PROCESS_SYSTEM_DPI_AWARE), whatever status it returns; only
// when that function cannot be found, user32 SetProcessDPIAware; when neither can, nothing.
void make_process_dpi_aware(const FunctionLookup& lookup);

}  // namespace zovan::platform::win32
