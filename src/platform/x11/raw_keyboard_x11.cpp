#include <stdexcept>
#include <string>

#include <X11/extensions/XTest.h>

#include "platform/raw_keyboard.h"
#include "platform/x11/keysyms_x11.h"
#include "platform/x11/xtest_connection.h"

namespace zovan::platform {
namespace {

// Straight through XTest like the Windows keybd_event: no fail-safe, no modifiers.
class X11RawKeyboard final : public input::RawKeyboard {
 public:
  void press_vk(std::uint8_t vk_code) override {
    const KeySym keysym = x11::keysym_of_virtual_key(vk_code);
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

std::unique_ptr<input::RawKeyboard> open_raw_keyboard() {
  return std::make_unique<X11RawKeyboard>();
}

}  // namespace zovan::platform
