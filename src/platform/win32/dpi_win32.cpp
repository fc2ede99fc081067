#include "platform/dpi.h"
#include "platform/win32/dpi_calls_win32.h"

namespace zovan::platform {
namespace win32 {
namespace {

constexpr int process_system_dpi_aware = 1;

using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);
using SetProcessDpiAwareFn = BOOL(WINAPI*)();

// GetProcAddress hands back one generic pointer type; the cast through void* keeps GCC's
// function-type warning for casts that really are mistakes.
template <typename Function>
Function as_function(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace

FARPROC find_system_function(const wchar_t* library, const char* function) {
  HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return ::GetProcAddress(module, function);
}

void make_process_dpi_aware(const FunctionLookup& lookup) {
  // Windows 8.1 and later; the returned status (already set by a manifest, say) is no reason to
  // try the older call.
  if (FARPROC address = lookup(L"shcore.dll", "SetProcessDpiAwareness")) {
    as_function<SetProcessDpiAwarenessFn>(address)(process_system_dpi_aware);
    return;
  }
  // Vista to Windows 8.
  if (FARPROC address = lookup(L"user32.dll", "SetProcessDPIAware")) {
    as_function<SetProcessDpiAwareFn>(address)();
  }
}

}  // namespace win32

void make_process_dpi_aware() { win32::make_process_dpi_aware(&win32::find_system_function); }

}  // namespace zovan::platform
