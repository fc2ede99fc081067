#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "shell/standard_output.h"

namespace zovan::shell {
namespace {

constexpr std::size_t console_buffer_bytes = 64 * 1024;

// A handle the process was given for `which`: a file, a pipe or a console.
bool was_handed(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console of the process that started this one. A windowed program has none of its own, so
// it joins the parent's; ERROR_ACCESS_DENIED says it has one already (Wine hands its windowed
// programs the parent's console), which serves as well.
bool join_parent_console() {
  return AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
}

// Points descriptor `number`, and `stream` over it, at the console's screen buffer.
void write_to_console(std::FILE* stream, int number, DWORD which) {
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  const int opened = _open_osfhandle(reinterpret_cast<std::intptr_t>(console), _O_WRONLY);
  if (opened < 0) {
    CloseHandle(console);
    return;
  }
  if (_dup2(opened, number) == 0)
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(number)));
  _close(opened);
  // The C runtime started this stream on no descriptor at all (it marks that -2, and freopen
  // then refuses the stream); from now on it writes through the one just set up.
  stream->_file = number;
  // Unbuffered, as the runtime leaves a console stream, a line would reach the console a byte at
  // a time, and the console cannot decode UTF-8 split that way. Every line is flushed whole.
  std::setvbuf(stream, nullptr, _IOFBF, console_buffer_bytes);
}

}  // namespace

void connect_standard_output() {
  std::fflush(stdout);
  std::fflush(stderr);
  const bool output_handed = was_handed(STD_OUTPUT_HANDLE);
  const bool error_handed = was_handed(STD_ERROR_HANDLE);
  if ((!output_handed || !error_handed) && join_parent_console()) {
    if (!output_handed) write_to_console(stdout, 1, STD_OUTPUT_HANDLE);
    if (!error_handed) write_to_console(stderr, 2, STD_ERROR_HANDLE);
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Fails harmlessly without a console (output to a pipe or file).
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace zovan::shell
