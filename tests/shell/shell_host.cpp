// The desktop shell alone, as the program starts it (toolkit and theme, then the window and its
// loop), for the tests that drive it on a virtual desktop from outside.
#include "core/control_state.h"
#include "shell/desktop_shell.h"

int main() {
  zovan::ControlState state;
  zovan::shell::DesktopShell shell(state);
  shell.run();
}
