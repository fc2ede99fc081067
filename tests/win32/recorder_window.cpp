#include "recorder_window.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "test_window.h"

namespace zovan::test {
namespace {

constexpr wchar_t class_name[] = L"ZovanTestRecorder";

std::string key_line(const char* what, WPARAM vk, LPARAM lparam) {
  std::string line = std::string(what) + " " + std::to_string(vk);
  if (lparam & (1 << 24)) line += " extended";
  return line;
}

}  // namespace

RecorderWindow::RecorderWindow(RECT r) {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &RecorderWindow::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return RegisterClassExW(&wc);
  }();
  if (atom == 0) throw std::runtime_error("RegisterClassExW failed");
  window_ = CreateWindowExW(WS_EX_TOPMOST, class_name, L"recorder", WS_POPUP, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw std::runtime_error("CreateWindowExW failed");
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  pump_until([this] { return focused(); });
}

RecorderWindow::~RecorderWindow() {
  DestroyWindow(window_);
  pump_messages();
}

bool RecorderWindow::focused() const {
  return GetForegroundWindow() == window_ && GetFocus() == window_;
}

const Recording& RecorderWindow::wait_for(std::size_t count) {
  pump_until([&] { return lines_.size() >= count; }, std::chrono::milliseconds(2000));
  return lines_;
}

const Recording& RecorderWindow::settle(int ms) {
  pump_until([] { return false; }, std::chrono::milliseconds(ms));
  return lines_;
}

LRESULT CALLBACK RecorderWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<RecorderWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  Recording& lines = self->lines_;
  switch (message) {
    case WM_KEYDOWN:
      lines.push_back(key_line("keydown", wparam, lparam));
      return 0;
    case WM_KEYUP:
      lines.push_back(key_line("keyup", wparam, lparam));
      return 0;
    // Alt chords arrive as system keys; recorded, and kept from opening the window menu.
    case WM_SYSKEYDOWN:
      lines.push_back(key_line("syskeydown", wparam, lparam));
      return 0;
    case WM_SYSKEYUP:
      lines.push_back(key_line("syskeyup", wparam, lparam));
      return 0;
    case WM_CHAR:
      lines.push_back("char " + std::to_string(wparam));
      return 0;
    case WM_LBUTTONDOWN:
      lines.push_back("lbuttondown");
      return 0;
    case WM_LBUTTONUP:
      lines.push_back("lbuttonup");
      return 0;
    case WM_RBUTTONDOWN:
      lines.push_back("rbuttondown");
      return 0;
    case WM_RBUTTONUP:
      lines.push_back("rbuttonup");
      return 0;
    case WM_MBUTTONDOWN:
      lines.push_back("mbuttondown");
      return 0;
    case WM_MBUTTONUP:
      lines.push_back("mbuttonup");
      return 0;
    case WM_MOUSEWHEEL:
      lines.push_back("wheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wparam)));
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace zovan::test
