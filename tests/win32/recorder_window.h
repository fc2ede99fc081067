#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace zovan::test {

// What a window was told, one line per message: "keydown 39", "keyup 39 extended",
// "syskeydown 18", "char 241", "lbuttondown", "wheel 120"...
using Recording = std::vector<std::string>;

// A focused top-level window that records the keyboard, button and wheel messages it receives,
// so tests see input as a program would. Lives on the thread that made it.
class RecorderWindow {
 public:
  explicit RecorderWindow(RECT screen_rect);
  ~RecorderWindow();
  RecorderWindow(const RecorderWindow&) = delete;
  RecorderWindow& operator=(const RecorderWindow&) = delete;

  HWND handle() const { return window_; }
  // Whether the window has the keyboard focus.
  bool focused() const;
  // Pumps messages until `count` lines are recorded or two seconds pass; the lines so far.
  const Recording& wait_for(std::size_t count);
  // Pumps messages for `ms` more, for checks that nothing further arrives.
  const Recording& settle(int ms = 200);
  void clear() { lines_.clear(); }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  Recording lines_;
  HWND window_ = nullptr;
};

}  // namespace zovan::test
