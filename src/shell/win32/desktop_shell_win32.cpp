// The Win32 desktop shell: the status window and its message loop on the main thread; the tray
// icon's messages come to that window, so they are handled on the same thread.
#include <cstdlib>

#include <windows.h>

#include "shell/desktop_shell.h"
#include "shell/win32/zovan_window_win32.h"

namespace zovan::shell {

struct DesktopShell::Impl {
  ControlState& state;
};

// The dark look and the green accent are the shell's own colours (theme_colours.h), drawn by
// the window itself; there is no toolkit-wide theme to set.
DesktopShell::DesktopShell(ControlState& state) : impl_(std::make_unique<Impl>(Impl{state})) {}

DesktopShell::~DesktopShell() = default;

// The window answers a later start's request itself (show_request_message).
void DesktopShell::run(SingleInstance&) { run(); }

void DesktopShell::run() {
  win32::ZovanWindow window(impl_->state, GetModuleHandleW(nullptr));
  ShowWindow(window.handle(), SW_SHOWNORMAL);
  UpdateWindow(window.handle());
  loop();
}

void DesktopShell::loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Only the tray's quit item ends the process, and it does so itself; a WM_QUIT from outside
  // ends it the same way.
  impl_->state.server_running = false;
  std::_Exit(0);
}

}  // namespace zovan::shell
