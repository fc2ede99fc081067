#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zovan::input {

// The keys InputInjector::press and hotkey know, one per name of key_name().
enum class Key {
  ctrl,
  alt,
  tab,
  esc,
  left,
  backspace,
  volume_mute,
  volume_up,
  volume_down,
  play_pause,
};

// The key called `name`, compared whole and case-sensitive; nullopt for any other text.
std::optional<Key> find_key(std::string_view name);

// As find_key, but throws std::invalid_argument naming every known key when there is none.
Key key_named(std::string_view name);

// The name the wire and the key rules use for `key` ("ctrl", "volumemute", ...).
std::string_view key_name(Key key);

}  // namespace zovan::input
