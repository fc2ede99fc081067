#include "input/key_names.h"

#include <stdexcept>
#include <string>

#include "input/name_table.h"

namespace zovan::input {
namespace {

using platform::Key;

constexpr NameTable<Key, 10> key_table{{{
    {"ctrl", Key::ctrl},
    {"alt", Key::alt},
    {"tab", Key::tab},
    {"esc", Key::esc},
    {"left", Key::left},
    {"backspace", Key::backspace},
    {"volumemute", Key::volume_mute},
    {"volumeup", Key::volume_up},
    {"volumedown", Key::volume_down},
    {"playpause", Key::play_pause},
}}};

}  // namespace

std::optional<Key> find_key(std::string_view name) { return key_table.find(name); }

Key key_named(std::string_view name) {
  if (auto key = find_key(name)) return *key;
  std::string message = "unknown key name '" + std::string(name) + "'; the key names are";
  for (const auto& [known, key] : key_table.entries) {
    message += (key == key_table.entries.front().second ? " " : ", ");
    message += known;
  }
  throw std::invalid_argument(message);
}

std::string_view key_name(Key key) { return key_table.name_of(key); }

}  // namespace zovan::input
