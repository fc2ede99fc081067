#pragma once

#include <span>
#include <string_view>

#include "platform/keys.h"

namespace zovan::input {

// One action of a key rule.
struct KeyStep {
  enum class Kind {
    hotkey,      // InputInjector::hotkey(keys)
    press,       // InputInjector::press(keys[0])
    raw_stroke,  // RawKeyboard::press(raw_key), past the injector and its fail-safe
  };
  Kind kind;
  std::span<const platform::Key> keys;
  platform::RawKey raw_key = platform::RawKey::enter;
};

// What a key_press command word does: its steps, run in order.
struct KeyRule {
  std::string_view word;
  std::span<const KeyStep> steps;
};

// The rule for `word`, compared whole and case-sensitive; nullptr when no rule names it.
const KeyRule* find_key_rule(std::string_view word);

}  // namespace zovan::input
