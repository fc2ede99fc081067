#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/keys.h"
#include "platform/mouse_button.h"

namespace zovan::platform {

// Whether InputInjector refuses to act while the pointer rests in a corner of the primary monitor.
enum class FailSafe { off, on };

// The platform's synthetic pointer and keyboard. One instance is shared by every handler thread;
// implementations serialise calls themselves. An operation that cannot do what it says throws
// std::runtime_error and, when the fail-safe is on and its condition holds, throws instead of
// acting.
class InputInjector {
 public:
  virtual ~InputInjector() = default;

  // Moves the pointer by (dx, dy) pixels from where it is; it stops at the desktop's edge.
  virtual void move_relative(std::int64_t dx, std::int64_t dy) = 0;
  // Presses and releases `button` once where the pointer is.
  virtual void click(MouseButton button) = 0;
  // Turns the vertical wheel `steps` notches where the pointer is; positive scrolls up.
  virtual void scroll(std::int64_t steps) = 0;
  // Presses and releases `key`.
  virtual void press(Key key) = 0;
  // Holds `keys` down together: pressed in the order given, released in reverse, every key
  // released even when a later one fails.
  virtual void hotkey(std::span<const Key> keys) = 0;
  // Types `characters` (code points) one after another, whatever the keyboard layout; tab and
  // line feed are their keys. Throws std::invalid_argument, typing nothing, for any other control
  // character.
  virtual void type_text(std::u32string_view characters) = 0;
  // While on, every operation made with the pointer resting in a corner of the primary monitor
  // fails: the user's way to stop a runaway client by throwing the mouse into a corner.
  virtual void set_fail_safe(FailSafe fail_safe) = 0;
};

// Opens synthetic pointer and keyboard input on this platform's desktop, fail-safe off. The
// injector holds its own connection and may be shared by every handler thread. Throws
// std::runtime_error saying what it tried (on X11, the display) when there is no desktop to drive.
std::unique_ptr<InputInjector> open_input_injector();

}  // namespace zovan::platform
