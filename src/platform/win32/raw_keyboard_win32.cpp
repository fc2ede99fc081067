// One raw key stroke through keybd_event, the way the phone app's task-switcher keys have
// always been sent: down with flags 0, up with KEYEVENTF_KEYUP, scan code 0, nothing in between.
#include <stdexcept>
#include <string>

#include <windows.h>

#include "platform/raw_keyboard.h"

namespace zovan::platform {
namespace {

class Win32RawKeyboard final : public input::RawKeyboard {
 public:
  void press_vk(std::uint8_t vk_code) override {
    // 0 and 255 are not keys.
    if (vk_code == 0 || vk_code == 0xff) {
      throw std::invalid_argument("virtual key " + std::to_string(vk_code) + " is not a key");
    }
    ::keybd_event(vk_code, 0, 0, 0);
    ::keybd_event(vk_code, 0, KEYEVENTF_KEYUP, 0);
  }
};

}  // namespace

std::unique_ptr<input::RawKeyboard> open_raw_keyboard() {
  return std::make_unique<Win32RawKeyboard>();
}

}  // namespace zovan::platform
