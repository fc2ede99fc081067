#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/wayland/generated_keymap.h"
#include "platform/wayland/wayland_connection.h"

struct zwp_virtual_keyboard_v1;

namespace zovan::platform::wayland {

// A keyboard of the program's own on the compositor's seat, typing through a GeneratedKeymap.
// Used under its owner's lock.
class VirtualKeyboard {
 public:
  // Throws std::runtime_error when the compositor offers no virtual keyboards or no seat.
  explicit VirtualKeyboard(WaylandConnection& connection);
  ~VirtualKeyboard();
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  // Makes the current map one that holds `keysyms`, sending a new one only when needed.
  const GeneratedKeymap& map_for(std::span<const xkb_keysym_t> keysyms);
  const GeneratedKeymap& map() const { return *keymap_; }

  void key_down(std::uint32_t evdev);
  void key_up(std::uint32_t evdev);

 private:
  void send(GeneratedKeymap keymap);

  WaylandConnection& connection_;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  std::optional<GeneratedKeymap> keymap_;
};

// Milliseconds of a monotonic clock, as input events carry them.
std::uint32_t event_time();

}  // namespace zovan::platform::wayland
