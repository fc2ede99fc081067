#include "shell/shell_lifecycle.h"

namespace zovan::shell {

ShellAction ShellLifecycle::handle(ShellEvent event, TrayHost tray) {
  switch (state_) {
    case ShellState::shown:
      if (event == ShellEvent::show_requested) return ShellAction::bring_to_front;
      if (event != ShellEvent::close_requested) return ShellAction::none;
      // The only way to end the process is the tray's menu, so without a tray the window stays
      // reachable in the taskbar.
      if (tray == TrayHost::missing) return ShellAction::minimise_to_taskbar;
      state_ = ShellState::hidden;
      return ShellAction::hide_to_tray;
    case ShellState::hidden:
      if (event == ShellEvent::restore_chosen || event == ShellEvent::show_requested) {
        state_ = ShellState::shown;
        return ShellAction::restore_from_tray;
      }
      if (event == ShellEvent::quit_chosen) {
        state_ = ShellState::ended;
        return ShellAction::quit;
      }
      return ShellAction::none;
    case ShellState::ended:
      return ShellAction::none;
  }
  return ShellAction::none;
}

}  // namespace zovan::shell
