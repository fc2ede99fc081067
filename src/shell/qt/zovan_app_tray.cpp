// ZOVANApp's tray residency: hiding in the notification area and the two menu items.
#include <QMenu>
#include <QSystemTrayIcon>

#include "shell/qt/icon_file.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/tray_menu.h"
#include "shell/qt/zovan_app.h"
#include "shell/window_texts.h"

namespace zovan::shell {

void ZOVANApp::hide_to_tray() {
  hide();
  // Image, menu and icon are made anew on every hide; the file is read again each time.
  auto* icon = new QSystemTrayIcon(tray_image(icon_file_path()), this);
  icon->setObjectName(qt_text(texts::tray_name));
  icon->setToolTip(qt_text(texts::tray_tooltip));
  const TrayMenu menu = build_tray_menu(this);
  icon->setContextMenu(menu.menu);
  connect(menu.restore, &QAction::triggered, this, &ZOVANApp::show_from_tray);
  connect(menu.quit, &QAction::triggered, this, &ZOVANApp::quit_app);
  tray_icon_ = icon;
  icon->show();
}

void ZOVANApp::show_from_tray() {
  if (lifecycle_.handle(ShellEvent::restore_chosen, TrayHost::available) !=
      ShellAction::restore_from_tray) {
    return;
  }
  remove_tray_icon();
  // Posted, so the menu that called us has finished before the window comes back.
  QMetaObject::invokeMethod(this, &ZOVANApp::restore_window, Qt::QueuedConnection);
}

void ZOVANApp::show_on_request() {
  switch (lifecycle_.handle(ShellEvent::show_requested, TrayHost::available)) {
    case ShellAction::restore_from_tray:
      remove_tray_icon();
      restore_window();
      return;
    case ShellAction::bring_to_front:
      restore_window();
      return;
    default:
      return;
  }
}

void ZOVANApp::quit_app() {
  if (lifecycle_.handle(ShellEvent::quit_chosen, TrayHost::available) != ShellAction::quit) {
    return;
  }
  state_.server_running.store(false);
  remove_tray_icon();
  hide();
  destroy();
  hooks_.end_process();
}

void ZOVANApp::restore_window() {
  showNormal();
  raise();
  activateWindow();
}

void ZOVANApp::remove_tray_icon() {
  if (!tray_icon_) return;
  tray_icon_->hide();
  // Later, because the icon's own menu may still be on the stack.
  if (QMenu* menu = tray_icon_->contextMenu()) menu->deleteLater();
  tray_icon_->deleteLater();
  tray_icon_ = nullptr;
}

}  // namespace zovan::shell
