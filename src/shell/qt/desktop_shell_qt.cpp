#include <QApplication>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "shell/desktop_shell.h"
#include "shell/local_ip.h"
#include "shell/qt/dark_theme.h"
#include "shell/qt/zovan_app.h"

namespace zovan::shell {
namespace {

[[noreturn]] void end_process_now(int status) {
  std::cout.flush();
  std::fflush(stdout);
  // At once: no thread is joined and nothing else is closed, whatever is still running.
  std::_Exit(status);
}

ZOVANAppHooks real_hooks() {
  return {get_local_ip, &QSystemTrayIcon::isSystemTrayAvailable, [] { end_process_now(0); }};
}

}  // namespace

struct DesktopShell::Impl {
  explicit Impl(ControlState& s) : state(s) {}

  ControlState& state;
  // QApplication keeps references to these for its whole life.
  int argc = 1;
  char name[6] = "zovan";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  std::unique_ptr<ZOVANApp> window;
};

DesktopShell::DesktopShell(ControlState& state) : impl_(std::make_unique<Impl>(state)) {
  // Hiding in the tray and closing usage dialogs must never end the loop; only quit_app does.
  QApplication::setQuitOnLastWindowClosed(false);
  apply_dark_green_theme(impl_->app);
}

DesktopShell::~DesktopShell() = default;

void DesktopShell::run() {
  impl_->window = std::make_unique<ZOVANApp>(impl_->state, real_hooks());
  impl_->window->show();
  // exec() returns only when the toolkit gives up (the display went away, say); end the same
  // way then, without tearing down threads that are still running.
  end_process_now(QApplication::exec());
}

}  // namespace zovan::shell
