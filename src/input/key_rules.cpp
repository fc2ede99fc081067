#include "input/key_rules.h"

#include <array>

#include "input/virtual_keys.h"

namespace zovan::input {
namespace {

using Kind = KeyStep::Kind;

constexpr std::string_view ctrl_alt_tab[] = {"ctrl", "alt", "tab"};
constexpr std::string_view ctrl_esc[] = {"ctrl", "esc"};
constexpr std::string_view alt_left[] = {"alt", "left"};
constexpr std::string_view backspace[] = {"backspace"};
constexpr std::string_view esc[] = {"esc"};
constexpr std::string_view volumemute[] = {"volumemute"};
constexpr std::string_view volumeup[] = {"volumeup"};
constexpr std::string_view volumedown[] = {"volumedown"};
constexpr std::string_view playpause[] = {"playpause"};

// The phone's "tab" walks the window switcher that "wintab" opened, so it is the Right arrow.
constexpr KeyStep wintab_steps[] = {{Kind::hotkey, ctrl_alt_tab}, {Kind::raw_stroke, {}, VK_RIGHT}};
constexpr KeyStep tab_steps[] = {{Kind::raw_stroke, {}, VK_RIGHT}};
constexpr KeyStep enter_steps[] = {{Kind::raw_stroke, {}, VK_RETURN}};
constexpr KeyStep win_steps[] = {{Kind::hotkey, ctrl_esc}};
constexpr KeyStep backspace_steps[] = {{Kind::press, backspace}};
constexpr KeyStep esc_steps[] = {{Kind::press, esc}};
constexpr KeyStep volumemute_steps[] = {{Kind::press, volumemute}};
constexpr KeyStep volumeup_steps[] = {{Kind::press, volumeup}};
constexpr KeyStep volumedown_steps[] = {{Kind::press, volumedown}};
constexpr KeyStep playpause_steps[] = {{Kind::press, playpause}};
constexpr KeyStep back_steps[] = {{Kind::hotkey, alt_left}};

// First match wins.
constexpr std::array<KeyRule, 11> rules{{
    {"wintab", wintab_steps},
    {"tab", tab_steps},
    {"enter", enter_steps},
    {"win", win_steps},
    {"backspace", backspace_steps},
    {"esc", esc_steps},
    {"volumemute", volumemute_steps},
    {"volumeup", volumeup_steps},
    {"volumedown", volumedown_steps},
    {"playpause", playpause_steps},
    {"back", back_steps},
}};

}  // namespace

const KeyRule* find_key_rule(std::string_view word) {
  for (const auto& rule : rules) {
    if (rule.word == word) return &rule;
  }
  return nullptr;
}

}  // namespace zovan::input
