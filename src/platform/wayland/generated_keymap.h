#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include "platform/keys.h"

namespace zovan::platform::wayland {

// A keyboard map of the program's own for a virtual keyboard: the named keys and Shift at
// their usual evdev codes, each character of a text on a key of its own with that character
// as its only symbol. So whatever layout the user has, every key types what it says.
class GeneratedKeymap {
 public:
  // How many characters one map holds besides the named keys.
  static constexpr std::size_t character_capacity = 200;

  // A map of the named keys and `characters` (keysyms, at most character_capacity; repeats and
  // keysyms of named keys take no key of their own). Throws std::invalid_argument beyond the
  // capacity, std::runtime_error when xkbcommon cannot build the map.
  explicit GeneratedKeymap(std::span<const xkb_keysym_t> characters = {});

  // The map in the xkb text format, as the virtual keyboard protocol sends it.
  const std::string& text() const { return text_; }
  // The evdev code of the key that types `keysym`, if this map has one.
  std::optional<std::uint32_t> key_of(xkb_keysym_t keysym) const;
  bool holds_all(std::span<const xkb_keysym_t> keysyms) const;

 private:
  struct Entry {
    xkb_keysym_t keysym;
    std::uint32_t evdev;
  };
  std::vector<Entry> entries_;
  std::string text_;
};

// The evdev codes of the named keys, the same in every GeneratedKeymap.
std::uint32_t evdev_key_of(Key key);
std::uint32_t evdev_key_of(RawKey key);

// The keysym that types `character`: its legacy name where it has one (EuroSign), else its
// Unicode form; Return for line breaks, Tab for tab. Throws std::invalid_argument for the other
// control characters, which have no key.
xkb_keysym_t keysym_of_character(char32_t character);

}  // namespace zovan::platform::wayland
