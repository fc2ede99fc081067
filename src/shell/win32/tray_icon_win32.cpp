#include "shell/win32/tray_icon_win32.h"

#include <stdexcept>
#include <string>

#include "platform/win32_text.h"
#include "shell/window_texts.h"

namespace zovan::shell::win32 {
namespace {

using Menu = platform::win32::UniqueHandle<HMENU, &::DestroyMenu>;

}  // namespace

TrayIcon::TrayIcon(HWND window) {
  image_ = load_program_icon(GetSystemMetrics(SM_CXSMICON));
  if (!image_) image_ = make_fallback_icon();
  data_.cbSize = sizeof(data_);
  data_.hWnd = window;
  data_.uID = 1;
  data_.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  data_.uCallbackMessage = tray_callback_message;
  data_.hIcon = image_.get();
  const std::wstring tip = platform::win32::to_utf16(texts::tray_tooltip);
  tip.copy(data_.szTip, std::size(data_.szTip) - 1);
  if (!Shell_NotifyIconW(NIM_ADD, &data_)) {
    throw std::runtime_error("the notification area refused the tray icon");
  }
}

TrayIcon::~TrayIcon() { Shell_NotifyIconW(NIM_DELETE, &data_); }

void TrayIcon::add_again() { Shell_NotifyIconW(NIM_ADD, &data_); }

UINT TrayIcon::show_menu() const {
  Menu menu(CreatePopupMenu());
  if (!menu) return 0;
  AppendMenuW(menu.get(), MF_STRING, restore_command,
              platform::win32::to_utf16(texts::tray_restore_item).c_str());
  AppendMenuW(menu.get(), MF_STRING, quit_command,
              platform::win32::to_utf16(texts::tray_quit_item).c_str());
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(data_.hWnd);
  const UINT chosen =
      static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                       at.x, at.y, 0, data_.hWnd, nullptr));
  PostMessageW(data_.hWnd, WM_NULL, 0, 0);
  return chosen;
}

}  // namespace zovan::shell::win32
