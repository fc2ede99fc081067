#pragma once

// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

#include "shell/win32/gdi_style_win32.h"

namespace zovan::shell::win32 {

// Window message the tray icon sends to its window; the mouse message is in lParam.
inline constexpr UINT tray_callback_message = WM_APP + 1;
// Menu command identifiers.
inline constexpr UINT restore_command = 1;
inline constexpr UINT quit_command = 2;

// One icon in the notification area, removed when destroyed. Its messages go to `window`.
class TrayIcon {
 public:
  // Reads zovan_logo.ico afresh, or takes the program's own icon, or draws the fallback image.
  // Throws std::runtime_error when the notification area refuses the icon.
  explicit TrayIcon(HWND window);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Adds the icon again, after Explorer restarted and lost it.
  void add_again();
  // Shows the two-item menu at the pointer and returns the chosen command, 0 for none.
  UINT show_menu() const;
  HICON image() const { return image_.get(); }

 private:
  NOTIFYICONDATAW data_{};
  Icon image_;
};

}  // namespace zovan::shell::win32
