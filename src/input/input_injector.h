#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zovan::input {

// The platform's synthetic pointer and keyboard. One instance is shared by every handler thread;
// implementations serialise calls themselves. An operation that cannot do what it says throws
// (std::invalid_argument for a bad name or text, std::runtime_error otherwise) and, when the
// fail-safe is on and its condition holds, throws instead of acting.
class InputInjector {
 public:
  virtual ~InputInjector() = default;

  // Moves the pointer by (dx, dy) pixels from where it is; it stops at the desktop's edge.
  virtual void move_relative(std::int64_t dx, std::int64_t dy) = 0;
  // Presses and releases `button` ("left", "middle" or "right") once where the pointer is.
  virtual void click(std::string_view button) = 0;
  // Turns the vertical wheel `steps` notches where the pointer is; positive scrolls up.
  virtual void scroll(std::int64_t steps) = 0;
  // Presses and releases the key named `key` (the names of key_names.h).
  virtual void press(std::string_view key) = 0;
  // Holds `keys` down together: pressed in the order given, released in reverse, every key
  // released even when a later one fails.
  virtual void hotkey(std::span<const std::string_view> keys) = 0;
  // Types `utf8_text` one character after another, whatever the keyboard layout.
  virtual void write(std::string_view utf8_text) = 0;
  // While on, every operation made with the pointer resting in a corner of the primary monitor
  // fails: the user's way to stop a runaway client by throwing the mouse into a corner.
  virtual void set_fail_safe(bool on) = 0;
};

}  // namespace zovan::input
