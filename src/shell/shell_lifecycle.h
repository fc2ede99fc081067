#pragma once

namespace zovan::shell {

enum class ShellState {
  shown,   // the window is on screen; no tray icon
  hidden,  // the window is withdrawn; exactly one tray icon
  ended,   // the quit item was chosen; the process is ending
};

enum class ShellEvent {
  close_requested,  // the window's close button
  restore_chosen,   // tray item "Despertar a Zova (Abrir)"
  quit_chosen,      // tray item "Cerrar ZOVAN por completo"
  show_requested,   // a second start of the program asks this one to show its window
};

// Whether the desktop has a notification area to hide in.
enum class TrayHost { available, missing };

// What the shell must do for one event.
enum class ShellAction {
  none,                 // the event does not apply in this state (a stale menu click, say)
  hide_to_tray,         // withdraw the window and show a fresh tray icon
  minimise_to_taskbar,  // no tray to hide in: hiding would leave a process nobody can reach
  restore_from_tray,    // remove the tray icon and bring the window back
  bring_to_front,       // the window is shown already: un-minimise it and put it on top
  quit,                 // end the process with status 0
};

// The window's Shown / Hidden / Ended cycle, free of any toolkit. Not thread-safe: the GUI thread
// owns it.
class ShellLifecycle {
 public:
  ShellState state() const { return state_; }

  // Moves to the next state and says what the shell must do to get there.
  ShellAction handle(ShellEvent event, TrayHost tray);

 private:
  ShellState state_ = ShellState::shown;
};

}  // namespace zovan::shell
