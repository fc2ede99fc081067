#include "test_window.h"

#include <stdexcept>
#include <thread>

namespace zovan::test {
namespace {

constexpr wchar_t class_name[] = L"ZovanTestQuadrants";

}  // namespace

QuadrantWindow::QuadrantWindow(RECT r, std::array<COLORREF, 4> colours) : colours_(colours) {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &QuadrantWindow::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassExW(&wc);
  }();
  if (atom == 0) throw std::runtime_error("RegisterClassExW failed");
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, class_name,
                            L"quadrants", WS_POPUP, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw std::runtime_error("CreateWindowExW failed");
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
}

QuadrantWindow::~QuadrantWindow() {
  DestroyWindow(window_);
  pump_messages();
}

LRESULT CALLBACK QuadrantWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<QuadrantWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    self->paint(dc);
    EndPaint(window, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wparam, lparam);
}

void QuadrantWindow::paint(HDC dc) const {
  RECT client;
  GetClientRect(window_, &client);
  const LONG mid_x = client.right / 2;
  const LONG mid_y = client.bottom / 2;
  const RECT quadrants[4] = {{0, 0, mid_x, mid_y},
                             {mid_x, 0, client.right, mid_y},
                             {0, mid_y, mid_x, client.bottom},
                             {mid_x, mid_y, client.right, client.bottom}};
  for (int i = 0; i < 4; ++i) {
    HBRUSH brush = CreateSolidBrush(colours_[i]);
    FillRect(dc, &quadrants[i], brush);
    DeleteObject(brush);
  }
}

void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump_messages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace zovan::test
