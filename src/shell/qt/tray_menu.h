#pragma once

class QMenu;
class QAction;
class QWidget;

namespace zovan::shell {

// The tray's two items, in menu order; none is the default item.
struct TrayMenu {
  QMenu* menu;
  QAction* restore;
  QAction* quit;
};

// A fresh menu owned by `parent`.
TrayMenu build_tray_menu(QWidget* parent);

}  // namespace zovan::shell
