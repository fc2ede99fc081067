#include "shell/win32/standard_output_win32.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace zovan::shell::win32 {

void use_utf8_line_feed_output() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  // Fails harmlessly without a console (output to a pipe or file).
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace zovan::shell::win32
