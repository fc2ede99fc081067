#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/wayland/virtual_keyboard.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_desktop.h"

namespace zovan::platform::wayland {
namespace {

// Bare strokes on a virtual keyboard of their own, which keeps the map with no characters.
// A keyboard of its own with its connection, made afresh after the compositor went away.
struct Keyboard {
  WaylandConnection connection{Wanted{.seat = true, .virtual_keyboard = true}};
  VirtualKeyboard keyboard{connection};
};

class WlrRawKeyboard final : public RawKeyboard {
 public:
  WlrRawKeyboard() : keyboard_(std::make_unique<Keyboard>()) {}

  void press(RawKey key) override {
    const std::lock_guard lock(mutex_);
    try {
      if (!keyboard_) keyboard_ = std::make_unique<Keyboard>();
      const std::uint32_t code = evdev_key_of(key);
      keyboard_->keyboard.key_down(code);
      keyboard_->keyboard.key_up(code);
      keyboard_->connection.sync();
    } catch (...) {
      if (keyboard_ && keyboard_->connection.broken()) keyboard_.reset();
      throw;
    }
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace

std::unique_ptr<RawKeyboard> open_wayland_raw_keyboard() {
  return std::make_unique<WlrRawKeyboard>();
}

}  // namespace zovan::platform::wayland
