#include <stdexcept>
#include <string>

#include <X11/extensions/XTest.h>

#include "platform/raw_keyboard.h"
#include "platform/x11/keysyms_x11.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/xtest_connection.h"

namespace zovan::platform {
namespace {

// Straight through XTest like the Windows keybd_event: no fail-safe, no modifiers.
class X11RawKeyboard final : public RawKeyboard {
 public:
  void press(RawKey key) override {
    const KeySym keysym = x11::keysym_of(key);
    auto lock = connection_.lock();
    Display* display = connection_.display();
    // Xlib's keymap copy, kept current by settle().
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
      throw std::runtime_error(std::string("the keyboard map has no key for ") +
                               XKeysymToString(keysym));
    }
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    connection_.settle();
  }

 private:
  x11::XTestConnection connection_;
};

}  // namespace

std::unique_ptr<RawKeyboard> x11::open_x11_raw_keyboard() {
  return std::make_unique<X11RawKeyboard>();
}

}  // namespace zovan::platform
