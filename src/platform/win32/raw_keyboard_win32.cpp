// One raw key stroke through keybd_event, the way the phone app's task-switcher keys have
// always been sent: down with flags 0, up with KEYEVENTF_KEYUP, scan code 0, nothing in between.
#include <windows.h>

#include "platform/raw_keyboard.h"

namespace zovan::platform {
namespace {

BYTE virtual_key_of(RawKey key) {
  switch (key) {
    case RawKey::enter:
      return VK_RETURN;
    case RawKey::right:
      return VK_RIGHT;
  }
  return VK_RETURN;
}

class Win32RawKeyboard final : public RawKeyboard {
 public:
  void press(RawKey key) override {
    const BYTE vk_code = virtual_key_of(key);
    ::keybd_event(vk_code, 0, 0, 0);
    ::keybd_event(vk_code, 0, KEYEVENTF_KEYUP, 0);
  }
};

}  // namespace

std::unique_ptr<RawKeyboard> open_raw_keyboard() { return std::make_unique<Win32RawKeyboard>(); }

}  // namespace zovan::platform
