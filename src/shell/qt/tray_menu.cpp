#include "shell/qt/tray_menu.h"

#include <QMenu>

#include "shell/qt/qt_text.h"
#include "shell/window_texts.h"

namespace zovan::shell {

TrayMenu build_tray_menu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  QAction* restore = menu->addAction(qt_text(texts::tray_restore_item));
  QAction* quit = menu->addAction(qt_text(texts::tray_quit_item));
  return {menu, restore, quit};
}

}  // namespace zovan::shell
