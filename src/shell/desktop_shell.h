#pragma once

#include <memory>

#include "core/control_state.h"
#include "shell/single_instance.h"

namespace zovan::shell {

// The window toolkit's side of the process, on the main thread only.
class DesktopShell {
 public:
  // Sets up the toolkit and its toolkit-wide dark appearance and green theme; no window yet.
  explicit DesktopShell(ControlState& state);
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // Builds the main window and runs its event loop for the rest of the process; the tray's quit
  // item ends the process from inside, so this never returns normally.
  [[noreturn]] void run();
  // The same, with the window shown whenever a later start of the program asks `instance`.
  [[noreturn]] void run(SingleInstance& instance);

 private:
  [[noreturn]] void loop();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zovan::shell
