#pragma once

#include <array>
#include <chrono>
#include <functional>

#include <windows.h>

namespace zovan::test {

// A borderless topmost window on the desktop, painted in four known colours, one per quadrant
// (top left, top right, bottom left, bottom right), so a capture shows whether rows or columns
// came out in the wrong order. Lives on the thread that made it.
class QuadrantWindow {
 public:
  QuadrantWindow(RECT screen_rect, std::array<COLORREF, 4> colours);
  ~QuadrantWindow();
  QuadrantWindow(const QuadrantWindow&) = delete;
  QuadrantWindow& operator=(const QuadrantWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void paint(HDC dc) const;

  std::array<COLORREF, 4> colours_;
  HWND window_ = nullptr;
};

// Handles the calling thread's pending window messages.
void pump_messages();

// Pumps messages until `done` holds or `limit` has passed; the last answer of `done`.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

}  // namespace zovan::test
