#include "platform/wayland/virtual_keyboard.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "platform/wayland/shm_buffer.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace zovan::platform::wayland {
namespace {

constexpr std::uint32_t pressed = 1;  // wl_keyboard.key_state
constexpr std::uint32_t released = 0;

}  // namespace

std::uint32_t event_time() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

VirtualKeyboard::VirtualKeyboard(WaylandConnection& connection) : connection_(connection) {
  if (connection_.virtual_keyboard_manager() == nullptr) {
    throw std::runtime_error("the Wayland compositor '" + connection_.socket_name() +
                             "' offers no virtual keyboard (zwp_virtual_keyboard_manager_v1), "
                             "which ZOVAN needs to type on this desktop");
  }
  if (connection_.seat() == nullptr) {
    throw std::runtime_error("the Wayland compositor '" + connection_.socket_name() +
                             "' has no seat to type on");
  }
  keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
      connection_.virtual_keyboard_manager(), connection_.seat());
  try {
    send(GeneratedKeymap());
  } catch (...) {
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    throw;
  }
}

VirtualKeyboard::~VirtualKeyboard() {
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
}

const GeneratedKeymap& VirtualKeyboard::map_for(std::span<const xkb_keysym_t> keysyms) {
  if (!keymap_->holds_all(keysyms)) send(GeneratedKeymap(keysyms));
  return *keymap_;
}

void VirtualKeyboard::send(GeneratedKeymap keymap) {
  // Sent with its closing NUL, as compositors send theirs to clients.
  const std::string& text = keymap.text();
  const int fd = anonymous_file(text.size() + 1, {text.data(), text.size() + 1});
  zwp_virtual_keyboard_v1_keymap(keyboard_, XKB_KEYMAP_FORMAT_TEXT_V1, fd,
                                 static_cast<std::uint32_t>(text.size() + 1));
  close(fd);  // the queued request holds a copy of the descriptor
  // Known to be in force once the compositor has read it; the keys after it use it.
  connection_.sync();
  keymap_ = std::move(keymap);
}

void VirtualKeyboard::key_down(std::uint32_t evdev) {
  zwp_virtual_keyboard_v1_key(keyboard_, event_time(), evdev, pressed);
}

void VirtualKeyboard::key_up(std::uint32_t evdev) {
  zwp_virtual_keyboard_v1_key(keyboard_, event_time(), evdev, released);
}

}  // namespace zovan::platform::wayland
