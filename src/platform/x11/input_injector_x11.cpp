#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/extensions/XTest.h>

#include "platform/input_injection.h"
#include "platform/x11/held_keys.h"
#include "platform/x11/keymap_x11.h"
#include "platform/x11/keysyms_x11.h"
#include "platform/x11/pointer_x11.h"
#include "platform/x11/spare_keys.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/xtest_connection.h"

namespace zovan::platform {
namespace {

using x11::KeymapSnapshot;
using x11::SpareKeys;

unsigned int button_number(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return Button1;
    case MouseButton::middle:
      return Button2;
    case MouseButton::right:
      return Button3;
  }
  return Button1;
}

// Wheel notches sent between two looks at the fail-safe corners.
constexpr std::uint64_t scroll_check_steps = 32;

// The pointer coordinate `offset` pixels past `from`, kept on a screen `size` pixels wide.
int moved(int from, std::int64_t offset, int size) {
  const auto bounded = std::clamp<std::int64_t>(offset, -(1 << 20), 1 << 20);
  return static_cast<int>(std::clamp<std::int64_t>(from + bounded, 0, size - 1));
}

// Every character must be typeable before the first one is typed.
void check_typeable(std::u32string_view characters) {
  for (const char32_t character : characters) {
    if (x11::keysyms_of_character(character).empty()) {
      throw std::invalid_argument("control character " +
                                  std::to_string(static_cast<std::uint32_t>(character)) +
                                  " has no key");
    }
  }
}

class X11InputInjector final : public InputInjector {
 public:
  void move_relative(std::int64_t dx, std::int64_t dy) override {
    auto lock = connection_.lock();
    Display* display = connection_.display();
    const auto pointer = checked_pointer();
    // Absolute targets: relative XTest motion goes through pointer acceleration.
    XTestFakeMotionEvent(display, pointer.screen,
                         moved(pointer.x, dx, DisplayWidth(display, pointer.screen)),
                         moved(pointer.y, dy, DisplayHeight(display, pointer.screen)), CurrentTime);
    connection_.settle();
  }

  void click(MouseButton button) override {
    const unsigned int number = button_number(button);
    auto lock = connection_.lock();
    checked_pointer();
    XTestFakeButtonEvent(connection_.display(), number, True, CurrentTime);
    XTestFakeButtonEvent(connection_.display(), number, False, CurrentTime);
    connection_.settle();
  }

  void scroll(std::int64_t steps) override {
    auto lock = connection_.lock();
    const unsigned int button = steps > 0 ? Button4 : Button5;
    const std::uint64_t count =
        steps > 0 ? static_cast<std::uint64_t>(steps) : 0 - static_cast<std::uint64_t>(steps);
    for (std::uint64_t i = 0; i < count; ++i) {
      // Checked again every few notches, so a long turn stops once the mouse hits a corner; the
      // pointer query's round trip also hands the server what is queued so far.
      if (i % scroll_check_steps == 0) checked_pointer();
      XTestFakeButtonEvent(connection_.display(), button, True, CurrentTime);
      XTestFakeButtonEvent(connection_.display(), button, False, CurrentTime);
    }
    connection_.settle();
  }

  void press(Key key) override {
    const Key keys[] = {key};
    hotkey(keys);
  }

  void hotkey(std::span<const Key> keys) override {
    std::vector<KeySym> keysyms;
    for (const Key key : keys) keysyms.push_back(x11::keysym_of(key));
    auto lock = connection_.lock();
    Display* display = connection_.display();
    checked_pointer();
    const KeymapSnapshot keymap(display, spare_.lent_keycodes());
    std::vector<KeyCode> keycodes;
    for (const KeySym keysym : keysyms) {
      keycodes.push_back(keymap.find_plain(keysym).value_or(0));
      if (keycodes.back() == 0) keycodes.back() = spare_.lend(keysym, keymap.spare_keycodes());
    }
    x11::HeldKeys held(display);
    for (const KeyCode keycode : keycodes) held.press(keycode);
    held.release_all();
    connection_.settle();
  }

  void type_text(std::u32string_view characters) override {
    check_typeable(characters);
    auto lock = connection_.lock();
    const KeymapSnapshot keymap(connection_.display(), spare_.lent_keycodes());
    const std::vector<KeyCode> spare = keymap.spare_keycodes();
    for (const char32_t character : characters) {
      // Checked before every character, so a long text stops as soon as the mouse hits a corner.
      checked_pointer();
      type_character(character, keymap, spare);
    }
    connection_.settle();
  }

  void set_fail_safe(FailSafe fail_safe) override { fail_safe_ = fail_safe == FailSafe::on; }

 private:
  x11::PointerPosition checked_pointer() {
    const auto pointer = x11::query_pointer(connection_.display());
    if (fail_safe_) corners_.check(connection_.display(), pointer);
    return pointer;
  }

  void type_character(char32_t character, const KeymapSnapshot& keymap,
                      const std::vector<KeyCode>& spare) {
    const auto keysyms = x11::keysyms_of_character(character);
    x11::KeyStroke stroke;
    for (const KeySym keysym : keysyms) {
      if (auto found = keymap.find_typing(keysym)) {
        stroke = *found;
        break;
      }
    }
    if (stroke.keycode == 0) stroke.keycode = spare_.lend(keysyms.front(), spare);
    x11::HeldKeys held(connection_.display());
    for (const KeyCode modifier : stroke.modifiers) held.press(modifier);
    held.press(stroke.keycode);
  }

  x11::XTestConnection connection_;
  SpareKeys spare_{connection_};
  x11::FailSafeCorners corners_{connection_.has_monitors()};
  // Written by start-up, read by every operation.
  std::atomic<bool> fail_safe_{false};
};

}  // namespace

std::unique_ptr<InputInjector> x11::open_x11_input_injector() {
  return std::make_unique<X11InputInjector>();
}

}  // namespace zovan::platform
