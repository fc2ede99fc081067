#include "shell/win32/usage_dialog_win32.h"

#include <string>

#include "platform/win32_text.h"
#include "shell/theme_colours.h"
#include "shell/usage_text.h"
#include "shell/win32/gdi_style_win32.h"
#include "shell/window_layout.h"
#include "shell/window_texts.h"

namespace zovan::shell::win32 {
namespace {

constexpr wchar_t class_name[] = L"ZovanUsageDialog";

// What one dialog owns; freed with its window.
struct Dialog {
  UINT dpi;
  Font font;
  Brush background;
  std::wstring text;
};

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (dialog == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, dialog->background.get());
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT area;
      GetClientRect(window, &area);
      InflateRect(&area, -scaled(layout::usage_text_margin, dialog->dpi),
                  -scaled(layout::usage_text_margin, dialog->dpi));
      SelectObject(dc, dialog->font.get());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, colour_of(theme::text));
      DrawTextW(dc, dialog->text.c_str(), static_cast<int>(dialog->text.size()), &area,
                DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      delete dialog;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wparam, lparam);
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

void open_usage_dialog(HINSTANCE instance, UINT dpi) {
  static const ATOM atom = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &procedure;
    wc.hInstance = instance;
    wc.lpszClassName = class_name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassExW(&wc);
  }();
  if (atom == 0) return;
  // Owned by its window from WM_NCCREATE on, and freed at WM_NCDESTROY.
  auto* dialog = new Dialog{dpi, make_font(layout::usage_font, dpi),
                            Brush(CreateSolidBrush(colour_of(theme::window_background))),
                            platform::win32::to_utf16(usage_text())};
  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, scaled(layout::usage_dialog_size.width, dpi),
             scaled(layout::usage_dialog_size.height, dpi)};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOPMOST);
  HWND window = CreateWindowExW(WS_EX_TOPMOST, class_name,
                                platform::win32::to_utf16(texts::usage_title).c_str(), style,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, dialog);
  if (window == nullptr) return;
  use_dark_title_bar(window);
  ShowWindow(window, SW_SHOW);
}

}  // namespace zovan::shell::win32
