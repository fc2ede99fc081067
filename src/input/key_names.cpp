#include "input/key_names.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace zovan::input {
namespace {

constexpr std::array<std::pair<std::string_view, Key>, 10> key_table{{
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
}};

}  // namespace

std::optional<Key> find_key(std::string_view name) {
  for (const auto& [known, key] : key_table) {
    if (known == name) return key;
  }
  return std::nullopt;
}

Key key_named(std::string_view name) {
  if (auto key = find_key(name)) return *key;
  std::string message = "unknown key name '" + std::string(name) + "'; the key names are";
  for (const auto& [known, key] : key_table) {
    message += (key == key_table.front().second ? " " : ", ");
    message += known;
  }
  throw std::invalid_argument(message);
}

std::string_view key_name(Key key) {
  for (const auto& [known, entry] : key_table) {
    if (entry == key) return known;
  }
  return "?";
}

}  // namespace zovan::input
