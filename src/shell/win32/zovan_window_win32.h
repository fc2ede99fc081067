#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "core/control_state.h"
#include "shell/shell_lifecycle.h"
#include "shell/win32/gdi_style_win32.h"
#include "shell/win32/tray_icon_win32.h"

namespace zovan::shell::win32 {

// Message that brings the window back from the tray; posted, so it runs on the GUI thread.
inline constexpr UINT restore_message = WM_APP + 2;

// The window class of ZOVANApp, by which a second start of the program finds the first's window.
inline constexpr wchar_t main_window_class[] = L"ZovanMainWindow";

// The message a second start posts to that window so that it shows itself: registered, since
// it comes from another process.
UINT show_request_message();

// ZOVANApp: the status window with its title, status line, local address and the button that
// opens the usage dialog. Closing it hides it in the tray. GUI thread only.
class ZovanWindow {
 public:
  ZovanWindow(ControlState& state, HINSTANCE instance);
  ~ZovanWindow();
  ZovanWindow(const ZovanWindow&) = delete;
  ZovanWindow& operator=(const ZovanWindow&) = delete;

  HWND handle() const { return window_; }
  HWND info_button() const { return button_; }
  ShellState state() const { return lifecycle_.state(); }
  // The icon shown while the window is hidden; null while it is shown.
  const TrayIcon* tray_icon() const { return tray_icon_.get(); }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void make_fonts();
  void place_widgets();
  void paint(HDC dc);
  void draw_button(const DRAWITEMSTRUCT& item);
  void on_event(ShellEvent event);
  [[noreturn]] void quit();

  ControlState& state_;
  HINSTANCE instance_;
  ShellLifecycle lifecycle_;
  // The texts in UTF-16, made once.
  std::wstring title_text_, status_text_, ip_text_, button_text_;
  UINT dpi_ = 96;
  Font title_font_, status_font_, ip_font_, button_font_;
  Brush background_;
  Icon window_icon_big_, window_icon_small_;
  std::unique_ptr<TrayIcon> tray_icon_;
  UINT taskbar_created_ = 0;
  UINT show_request_ = 0;
  RECT title_rect_{}, status_rect_{}, ip_rect_{};
  HWND window_ = nullptr;
  HWND button_ = nullptr;
};

}  // namespace zovan::shell::win32
