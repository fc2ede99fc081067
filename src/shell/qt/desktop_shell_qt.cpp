#include <QApplication>
#include <QSystemTrayIcon>
#include <QThread>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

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

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text);

// Qt's own handler, kept to write every message as before; set once.
QtMessageHandler qt_default_handler() {
  static const QtMessageHandler previous = qInstallMessageHandler(on_qt_message);
  return previous;
}

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (const auto previous = qt_default_handler()) previous(type, context, text);
  // Qt calls exit() on the GUI thread right after this warning when its X connection has
  // broken, and exit() would destroy the event server and the streamer under their running
  // threads. The window is gone with the display anyway: park the GUI thread so the rest goes on
  // serving. (The capture and input connections are kept alive by the platform code.)
  const auto* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() == app->thread() &&
      text.startsWith(QStringLiteral("The X11 connection broke"))) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  // Its Wayland platform does the same when the compositor goes away, from the GUI thread or
  // from its own thread that reads the compositor's events: whichever says so is parked.
  if (app != nullptr && (text.startsWith(QStringLiteral("The Wayland connection broke")) ||
                         text.startsWith(QStringLiteral("The Wayland connection experienced")))) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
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
  qt_default_handler();
  // Hiding in the tray and closing usage dialogs must never end the loop; only quit_app does.
  QApplication::setQuitOnLastWindowClosed(false);
  apply_dark_green_theme(impl_->app);
}

DesktopShell::~DesktopShell() = default;

void DesktopShell::run() {
  impl_->window = std::make_unique<ZOVANApp>(impl_->state, real_hooks());
  impl_->window->show();
  loop();
}

void DesktopShell::run(SingleInstance& instance) {
  impl_->window = std::make_unique<ZOVANApp>(impl_->state, real_hooks());
  impl_->window->show();
  instance.serve_show_requests([window = impl_->window.get()] {
    QMetaObject::invokeMethod(window, &ZOVANApp::show_on_request, Qt::QueuedConnection);
  });
  loop();
}

void DesktopShell::loop() {
  // exec() returns only when the toolkit gives up (the display went away, say); end the same
  // way then, without tearing down threads that are still running.
  end_process_now(QApplication::exec());
}

}  // namespace zovan::shell
