#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zovan::input {

// One action of a key rule.
struct KeyStep {
  enum class Kind {
    hotkey,      // InputInjector::hotkey(keys)
    press,       // InputInjector::press(keys[0])
    raw_stroke,  // RawKeyboard::press_vk(vk_code), past the injector and its fail-safe
  };
  Kind kind;
  std::span<const std::string_view> keys;
  std::uint8_t vk_code = 0;
};

// What a key_press command word does: its steps, run in order.
struct KeyRule {
  std::string_view word;
  std::span<const KeyStep> steps;
};

// The rule for `word`, compared whole and case-sensitive; nullptr when no rule names it.
const KeyRule* find_key_rule(std::string_view word);

}  // namespace zovan::input
