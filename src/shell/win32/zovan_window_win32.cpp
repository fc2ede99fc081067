#include "shell/win32/zovan_window_win32.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/win32_text.h"
#include "shell/local_ip.h"
#include "shell/theme_colours.h"
#include "shell/win32/usage_dialog_win32.h"
#include "shell/window_layout.h"
#include "shell/window_texts.h"

namespace zovan::shell::win32 {
namespace {

using platform::win32::to_utf16;

constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int button_id = 100;
// The themed button's least size, before its text widens it.
constexpr layout::Size button_least{140, 28};

// Height of one line of `text` in `font`.
SIZE text_size(HDC dc, HFONT font, const std::wstring& text) {
  SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return {r.right - r.left, r.bottom - r.top};
}

void draw_centred(HDC dc, HFONT font, COLORREF colour, const std::wstring& text, RECT r) {
  SelectObject(dc, font);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The desktop has a notification area while Explorer's taskbar runs.
TrayHost tray_host() {
  return FindWindowW(L"Shell_TrayWnd", nullptr) ? TrayHost::available : TrayHost::missing;
}

}  // namespace

UINT show_request_message() { return RegisterWindowMessageW(L"ZOVAN.show-window"); }

ZovanWindow::ZovanWindow(ControlState& state, HINSTANCE instance)
    : state_(state),
      instance_(instance),
      title_text_(to_utf16(texts::title)),
      status_text_(to_utf16(texts::status)),
      ip_text_(to_utf16(std::string(texts::ip_prefix) + get_local_ip())),
      button_text_(to_utf16(texts::info_button)),
      background_(CreateSolidBrush(colour_of(theme::window_background))),
      taskbar_created_(RegisterWindowMessageW(L"TaskbarCreated")),
      show_request_(show_request_message()) {
  static const ATOM atom = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ZovanWindow::procedure;
    wc.hInstance = instance;
    wc.lpszClassName = main_window_class;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassExW(&wc);
  }();
  if (atom == 0) throw std::runtime_error(platform::win32::last_error_message("RegisterClassExW"));
  {
    platform::win32::WindowDc screen(nullptr);
    dpi_ = static_cast<UINT>(GetDeviceCaps(screen.get(), LOGPIXELSY));
  }
  make_fonts();
  // Not resizable: no sizing border and no maximise box.
  RECT frame{0, 0, scaled(layout::window_size.width, dpi_),
             scaled(layout::window_size.height, dpi_)};
  AdjustWindowRectEx(&frame, window_style, FALSE, 0);
  window_ = CreateWindowExW(0, main_window_class, to_utf16(texts::window_title).c_str(),
                            window_style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    throw std::runtime_error(platform::win32::last_error_message("CreateWindowExW"));
  }
  button_ = CreateWindowExW(
      0, L"BUTTON", button_text_.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0,
      0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(button_id)), instance, nullptr);
  place_widgets();
  use_dark_title_bar(window_);
  // The file first; where it is missing or unreadable, the program's own icon.
  window_icon_big_ = load_program_icon(GetSystemMetrics(SM_CXICON));
  window_icon_small_ = load_program_icon(GetSystemMetrics(SM_CXSMICON));
  if (window_icon_big_)
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window_icon_big_.get()));
  if (window_icon_small_)
    SendMessageW(window_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(window_icon_small_.get()));
}

ZovanWindow::~ZovanWindow() {
  tray_icon_.reset();
  if (window_) DestroyWindow(window_);
}

void ZovanWindow::make_fonts() {
  title_font_ = make_font(layout::title_font, dpi_);
  status_font_ = make_font(layout::status_font, dpi_);
  ip_font_ = make_font(layout::ip_font, dpi_);
  button_font_ = make_font({}, dpi_);
}

// The widgets stacked top to bottom, each centred, with the spaces above and below added up.
void ZovanWindow::place_widgets() {
  RECT client;
  GetClientRect(window_, &client);
  platform::win32::WindowDc dc(window_);
  int y = 0;
  const auto stack = [&](HFONT font, const std::wstring& text, layout::Padding pad, RECT& out) {
    y += scaled(pad.above, dpi_);
    const SIZE size = text_size(dc.get(), font, text);
    out = {0, y, client.right, y + size.cy};
    y += size.cy + scaled(pad.below, dpi_);
  };
  stack(title_font_.get(), title_text_, layout::title_padding, title_rect_);
  stack(status_font_.get(), status_text_, layout::status_padding, status_rect_);
  stack(ip_font_.get(), ip_text_, layout::ip_padding, ip_rect_);
  const SIZE label = text_size(dc.get(), button_font_.get(), button_text_);
  const int width = std::max<int>(scaled(button_least.width, dpi_), label.cx + scaled(24, dpi_));
  const int height = std::max<int>(scaled(button_least.height, dpi_), label.cy + scaled(8, dpi_));
  y += scaled(layout::info_button_padding.above, dpi_);
  MoveWindow(button_, (client.right - width) / 2, y, width, height, FALSE);
}

void ZovanWindow::paint(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  const COLORREF text = colour_of(theme::text);
  draw_centred(dc, title_font_.get(), text, title_text_, title_rect_);
  draw_centred(dc, status_font_.get(), colour_of(layout::status_colour), status_text_,
               status_rect_);
  draw_centred(dc, ip_font_.get(), text, ip_text_, ip_rect_);
}

// The green button is drawn by us: a rounded accent rectangle, darker while pressed.
void ZovanWindow::draw_button(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, background_.get());
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  Brush fill(CreateSolidBrush(colour_of(pressed ? theme::accent_hover : theme::accent)));
  HGDIOBJ old_brush = SelectObject(dc, fill.get());
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  const int radius = scaled(theme::button_corner_radius * 2, dpi_);
  RoundRect(dc, item.rcItem.left, item.rcItem.top, item.rcItem.right + 1, item.rcItem.bottom + 1,
            radius, radius);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SetBkMode(dc, TRANSPARENT);
  draw_centred(dc, button_font_.get(), colour_of(theme::accent_text), button_text_, item.rcItem);
}

void ZovanWindow::on_event(ShellEvent event) {
  switch (lifecycle_.handle(event, tray_host())) {
    case ShellAction::none:
      return;
    case ShellAction::hide_to_tray:
      ShowWindow(window_, SW_HIDE);
      try {
        tray_icon_.reset();
        tray_icon_ = std::make_unique<TrayIcon>(window_);
      } catch (const std::runtime_error&) {
        // No icon means no way back and no way to quit: keep the window in the taskbar.
        lifecycle_.handle(ShellEvent::restore_chosen, TrayHost::available);
        ShowWindow(window_, SW_SHOWMINNOACTIVE);
      }
      return;
    case ShellAction::minimise_to_taskbar:
      ShowWindow(window_, SW_MINIMIZE);
      return;
    case ShellAction::restore_from_tray:
      tray_icon_.reset();
      ShowWindow(window_, SW_SHOW);
      ShowWindow(window_, SW_RESTORE);
      SetForegroundWindow(window_);
      return;
    case ShellAction::bring_to_front:
      if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
      SetForegroundWindow(window_);
      return;
    case ShellAction::quit:
      quit();
  }
}

void ZovanWindow::quit() {
  state_.server_running = false;
  tray_icon_.reset();
  DestroyWindow(window_);
  window_ = nullptr;
  // At once: no thread is waited for and nothing else is closed.
  TerminateProcess(GetCurrentProcess(), 0);
  std::_Exit(0);
}

LRESULT CALLBACK ZovanWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ZovanWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

LRESULT ZovanWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, background_.get());
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      paint(dc);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_DRAWITEM:
      draw_button(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == button_id && HIWORD(wparam) == BN_CLICKED) {
        open_usage_dialog(instance_, dpi_);
      }
      return 0;
    case WM_CLOSE:
      on_event(ShellEvent::close_requested);
      return 0;
    case tray_callback_message:
      if (tray_icon_ && (LOWORD(lparam) == WM_RBUTTONUP || LOWORD(lparam) == WM_LBUTTONUP)) {
        const UINT chosen = tray_icon_->show_menu();
        if (chosen == restore_command) PostMessageW(window_, restore_message, 0, 0);
        if (chosen == quit_command) on_event(ShellEvent::quit_chosen);
      }
      return 0;
    case restore_message:
      on_event(ShellEvent::restore_chosen);
      return 0;
    default:
      if (message == taskbar_created_ && tray_icon_) tray_icon_->add_again();
      if (message == show_request_ && show_request_ != 0) {
        on_event(ShellEvent::show_requested);
        return 0;
      }
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace zovan::shell::win32
