// A windowed program that sets up its standard output as zovan.exe does and writes one
// diagnostic line and one event report, for standard_output_win32_test.cpp.
#include "core/diagnostics.h"
#include "shell/standard_output.h"

int main() {
  zovan::shell::connect_standard_output();
  zovan::write_diagnostic("DEBUG: El PC detectó 2 pantallas.");
  zovan::write_event_report("event 'mouse_move' failed: ñandú");
  return 0;
}
