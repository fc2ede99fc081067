#include "input/key_rules.h"

#include <array>

namespace zovan::input {
namespace {

using Kind = KeyStep::Kind;
using platform::Key;
using platform::RawKey;

constexpr Key ctrl_alt_tab[] = {Key::ctrl, Key::alt, Key::tab};
constexpr Key ctrl_esc[] = {Key::ctrl, Key::esc};
constexpr Key alt_left[] = {Key::alt, Key::left};
constexpr Key backspace[] = {Key::backspace};
constexpr Key esc[] = {Key::esc};
constexpr Key volumemute[] = {Key::volume_mute};
constexpr Key volumeup[] = {Key::volume_up};
constexpr Key volumedown[] = {Key::volume_down};
constexpr Key playpause[] = {Key::play_pause};

// The phone's "tab" walks the window switcher that "wintab" opened, so it is the Right arrow.
constexpr KeyStep wintab_steps[] = {{Kind::hotkey, ctrl_alt_tab},
                                    {Kind::raw_stroke, {}, RawKey::right}};
constexpr KeyStep tab_steps[] = {{Kind::raw_stroke, {}, RawKey::right}};
constexpr KeyStep enter_steps[] = {{Kind::raw_stroke, {}, RawKey::enter}};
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
