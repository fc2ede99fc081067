#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <string>

#include "core/control_state.h"
#include "shell/shell_lifecycle.h"

class QCloseEvent;
class QLabel;
class QPushButton;

namespace zovan::shell {

// What the window needs from the process around it: DesktopShell gives the real ones, tests
// record.
struct ZOVANAppHooks {
  // Called once during construction for the address shown in lbl_ip.
  std::function<std::string()> probe_local_ip;
  // Asked at every close request: is there a notification area to hide in?
  std::function<bool()> tray_available;
  // The last step of quit_app; the real one flushes standard output and ends the process with
  // status 0 at once, whatever other threads are doing.
  std::function<void()> end_process;
};

// The status window. Lives on the GUI thread; its close button hides it in the tray and only the
// tray's quit item ends the process.
class ZOVANApp : public QWidget {
  Q_OBJECT

 public:
  ZOVANApp(ControlState& state, ZOVANAppHooks hooks);

  QLabel* const lbl_title;
  QLabel* const lbl_status;
  QLabel* const lbl_ip;
  QPushButton* const btn_info;

  // The icon made by the latest hide; null while the window is shown.
  QSystemTrayIcon* tray_icon() const { return tray_icon_; }
  ShellState shell_state() const { return lifecycle_.state(); }

  // Opens one more usage dialog; returns it.
  QWidget* show_info();
  // The tray menu's two items.
  void show_from_tray();
  void quit_app();
  // A second start of the program asked for the window: back from the tray, or to the front.
  void show_on_request();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_widgets(const std::string& local_ip);
  void hide_to_tray();
  void restore_window();
  void remove_tray_icon();

  ControlState& state_;
  ZOVANAppHooks hooks_;
  ShellLifecycle lifecycle_;
  QPointer<QSystemTrayIcon> tray_icon_;
};

}  // namespace zovan::shell
