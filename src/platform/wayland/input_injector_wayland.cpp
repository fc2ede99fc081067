#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <linux/input-event-codes.h>

#include "core/diagnostics.h"
#include "platform/wayland/virtual_keyboard.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_desktop.h"

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace zovan::platform::wayland {
namespace {

// wl_pointer's values, which the virtual pointer takes as they are.
constexpr std::uint32_t button_pressed = 1;
constexpr std::uint32_t button_released = 0;
constexpr std::uint32_t vertical_axis = 0;
constexpr std::uint32_t wheel_source = 0;
// One wheel notch as libinput reports it, in the axis' own units.
constexpr int notch_distance = 15;
// wl_fixed_t holds 23 bits of whole units: far beyond any desktop, and in range.
constexpr std::int64_t longest_move = 1 << 20;
constexpr std::int64_t most_notches = 100000;

std::uint32_t button_code(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return BTN_LEFT;
    case MouseButton::middle:
      return BTN_MIDDLE;
    case MouseButton::right:
      return BTN_RIGHT;
  }
  return BTN_LEFT;
}

// The program's own pointer and keyboard on the compositor's seat, on one connection.
struct Devices {
  Devices() {
    if (connection.virtual_pointer_manager() == nullptr) {
      throw std::runtime_error("the Wayland compositor '" + connection.socket_name() +
                               "' offers no virtual pointer (zwlr_virtual_pointer_manager_v1), "
                               "which ZOVAN needs to move the pointer on this desktop");
    }
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
        connection.virtual_pointer_manager(), connection.seat());
    // The seat gains a pointer now, so clients take theirs before the first real event.
    connection.sync();
  }
  ~Devices() {
    if (pointer != nullptr) zwlr_virtual_pointer_v1_destroy(pointer);
  }
  Devices(const Devices&) = delete;
  Devices& operator=(const Devices&) = delete;

  WaylandConnection connection{
      Wanted{.seat = true, .virtual_pointer = true, .virtual_keyboard = true}};
  VirtualKeyboard keyboard{connection};
  zwlr_virtual_pointer_v1* pointer = nullptr;
};

class WlrInputInjector final : public InputInjector {
 public:
  WlrInputInjector() : devices_(std::make_unique<Devices>()) {}

  void move_relative(std::int64_t dx, std::int64_t dy) override {
    act([&](Devices& d) {
      // The compositor keeps the pointer on the desktop; the bound only keeps the value in range.
      const auto bounded = [](std::int64_t v) {
        return wl_fixed_from_int(static_cast<int>(std::clamp(v, -longest_move, longest_move)));
      };
      zwlr_virtual_pointer_v1_motion(d.pointer, event_time(), bounded(dx), bounded(dy));
      zwlr_virtual_pointer_v1_frame(d.pointer);
    });
  }

  void click(MouseButton button) override {
    act([&](Devices& d) {
      const std::uint32_t code = button_code(button);
      zwlr_virtual_pointer_v1_button(d.pointer, event_time(), code, button_pressed);
      zwlr_virtual_pointer_v1_frame(d.pointer);
      zwlr_virtual_pointer_v1_button(d.pointer, event_time(), code, button_released);
      zwlr_virtual_pointer_v1_frame(d.pointer);
    });
  }

  void scroll(std::int64_t steps) override {
    act([&](Devices& d) {
      // Positive steps scroll up; Wayland's vertical axis grows downwards.
      const int notches = static_cast<int>(-std::clamp(steps, -most_notches, most_notches));
      zwlr_virtual_pointer_v1_axis_source(d.pointer, wheel_source);
      zwlr_virtual_pointer_v1_axis_discrete(d.pointer, event_time(), vertical_axis,
                                            wl_fixed_from_int(notches * notch_distance), notches);
      zwlr_virtual_pointer_v1_frame(d.pointer);
    });
  }

  void press(Key key) override {
    const Key keys[] = {key};
    hotkey(keys);
  }

  void hotkey(std::span<const Key> keys) override {
    act([&](Devices& d) {
      for (const Key key : keys) d.keyboard.key_down(evdev_key_of(key));
      for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        d.keyboard.key_up(evdev_key_of(*key));
      }
    });
  }

  void type_text(std::u32string_view characters) override {
    std::vector<xkb_keysym_t> keysyms;
    for (const char32_t character : characters) keysyms.push_back(keysym_of_character(character));
    act([&](Devices& d) {
      auto start = keysyms.begin();
      while (start != keysyms.end()) {
        // As many characters as one map holds, then a new map for the rest.
        std::vector<xkb_keysym_t> distinct;
        auto end = start;
        for (; end != keysyms.end(); ++end) {
          if (std::find(distinct.begin(), distinct.end(), *end) != distinct.end()) continue;
          if (distinct.size() == GeneratedKeymap::character_capacity) break;
          distinct.push_back(*end);
        }
        const GeneratedKeymap& map = d.keyboard.map_for(distinct);
        for (auto keysym = start; keysym != end; ++keysym) {
          const std::uint32_t key = *map.key_of(*keysym);
          d.keyboard.key_down(key);
          d.keyboard.key_up(key);
        }
        start = end;
      }
    });
  }

  void set_fail_safe(FailSafe fail_safe) override {
    if (fail_safe == FailSafe::on) {
      write_diagnostic(
          "Error: the safety catch is off on this desktop: its compositor tells no program where "
          "the pointer is, so a pointer pushed into a corner does not stop the phone's input");
    }
  }

 private:
  // Runs `requests` and waits until the compositor has carried them out. A broken connection
  // is dropped, so the next event connects afresh (the compositor may have restarted).
  template <typename Requests>
  void act(Requests requests) {
    const std::lock_guard lock(mutex_);
    try {
      if (!devices_) devices_ = std::make_unique<Devices>();
      requests(*devices_);
      devices_->connection.sync();
    } catch (...) {
      if (devices_ && devices_->connection.broken()) devices_.reset();
      throw;
    }
  }

  std::mutex mutex_;
  std::unique_ptr<Devices> devices_;
};

}  // namespace

std::unique_ptr<InputInjector> open_wayland_input_injector() {
  return std::make_unique<WlrInputInjector>();
}

}  // namespace zovan::platform::wayland
