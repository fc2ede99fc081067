#pragma once

#include <vector>

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// Keys held down through XTest, let go in reverse order at the latest when this goes, so no
// key is left down whatever fails in between.
class HeldKeys {
 public:
  explicit HeldKeys(Display* display) : display_(display) {}
  ~HeldKeys() { release_all(); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

  void press(KeyCode keycode);
  void release_all();

 private:
  Display* display_;
  std::vector<KeyCode> held_;
};

}  // namespace zovan::platform::x11
