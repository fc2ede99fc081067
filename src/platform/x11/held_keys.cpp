#include "platform/x11/held_keys.h"

#include <X11/extensions/XTest.h>

namespace zovan::platform::x11 {

void HeldKeys::press(KeyCode keycode) {
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  held_.push_back(keycode);
}

void HeldKeys::release_all() {
  for (auto keycode = held_.rbegin(); keycode != held_.rend(); ++keycode) {
    XTestFakeKeyEvent(display_, *keycode, False, CurrentTime);
  }
  held_.clear();
}

}  // namespace zovan::platform::x11
