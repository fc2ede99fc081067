#include "platform/wayland/generated_keymap.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

namespace zovan::platform::wayland {
namespace {

// The map as a client of the compositor reads it: compiled from its text alone.
class ReadBack {
 public:
  explicit ReadBack(const GeneratedKeymap& map)
      : context_(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES), &xkb_context_unref),
        keymap_(xkb_keymap_new_from_string(context_.get(), map.text().c_str(),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
                &xkb_keymap_unref),
        state_(keymap_ ? xkb_state_new(keymap_.get()) : nullptr, &xkb_state_unref) {}

  bool ok() const { return state_ != nullptr; }
  xkb_keysym_t keysym(std::uint32_t evdev) const {
    return xkb_state_key_get_one_sym(state_.get(), evdev + 8);
  }
  std::string text(std::uint32_t evdev) const {
    char buffer[16] = {};
    xkb_state_key_get_utf8(state_.get(), evdev + 8, buffer, sizeof buffer);
    return buffer;
  }
  void down(std::uint32_t evdev) { xkb_state_update_key(state_.get(), evdev + 8, XKB_KEY_DOWN); }
  bool active(const char* modifier) const {
    return xkb_state_mod_name_is_active(state_.get(), modifier, XKB_STATE_MODS_EFFECTIVE) == 1;
  }

 private:
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context_;
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap_;
  std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state_;
};

TEST(GeneratedKeymap, NamedKeysTypeTheirKeysymsInEveryMap) {
  struct Case {
    Key key;
    xkb_keysym_t keysym;
  };
  const Case cases[] = {
      {Key::ctrl, XKB_KEY_Control_L},
      {Key::alt, XKB_KEY_Alt_L},
      {Key::tab, XKB_KEY_Tab},
      {Key::esc, XKB_KEY_Escape},
      {Key::left, XKB_KEY_Left},
      {Key::backspace, XKB_KEY_BackSpace},
      {Key::volume_mute, XKB_KEY_XF86AudioMute},
      {Key::volume_up, XKB_KEY_XF86AudioRaiseVolume},
      {Key::volume_down, XKB_KEY_XF86AudioLowerVolume},
      {Key::play_pause, XKB_KEY_XF86AudioPlay},
  };
  const xkb_keysym_t characters[] = {XKB_KEY_a, XKB_KEY_EuroSign};
  for (const GeneratedKeymap& map : {GeneratedKeymap(), GeneratedKeymap(characters)}) {
    const ReadBack read(map);
    ASSERT_TRUE(read.ok()) << map.text();
    for (const auto& c : cases) {
      EXPECT_EQ(read.keysym(evdev_key_of(c.key)), c.keysym) << static_cast<int>(c.key);
    }
    EXPECT_EQ(read.keysym(evdev_key_of(RawKey::enter)), XKB_KEY_Return);
    EXPECT_EQ(read.keysym(evdev_key_of(RawKey::right)), XKB_KEY_Right);
  }
}

TEST(GeneratedKeymap, EachCharacterHasAKeyThatTypesItWithNoModifier) {
  const std::u32string text = U"aZ ñ€🟢中!";
  std::vector<xkb_keysym_t> keysyms;
  for (const char32_t c : text) keysyms.push_back(keysym_of_character(c));
  const GeneratedKeymap map(keysyms);
  ReadBack read(map);
  ASSERT_TRUE(read.ok());
  const char* expected[] = {"a", "Z", " ", "ñ", "€", "🟢", "中", "!"};
  for (std::size_t i = 0; i < keysyms.size(); ++i) {
    const auto key = map.key_of(keysyms[i]);
    ASSERT_TRUE(key.has_value()) << i;
    EXPECT_EQ(read.text(*key), expected[i]);
  }
  EXPECT_TRUE(map.holds_all(keysyms));
  const xkb_keysym_t other[] = {XKB_KEY_b};
  EXPECT_FALSE(map.holds_all(other));
}

TEST(GeneratedKeymap, ModifierKeysSetTheirModifiers) {
  const GeneratedKeymap map;
  ReadBack read(map);
  read.down(evdev_key_of(Key::ctrl));
  read.down(evdev_key_of(Key::alt));
  EXPECT_TRUE(read.active(XKB_MOD_NAME_CTRL));
  EXPECT_TRUE(read.active(XKB_MOD_NAME_ALT));
  EXPECT_FALSE(read.active(XKB_MOD_NAME_SHIFT));
}

TEST(GeneratedKeymap, HoldsUpToItsCapacityOfDifferentCharacters) {
  std::vector<xkb_keysym_t> keysyms;
  for (std::uint32_t i = 0; i < GeneratedKeymap::character_capacity; ++i) {
    keysyms.push_back(0x01004e00 + i);
  }
  // Repeats and named keys' keysyms take no key of their own.
  keysyms.push_back(keysyms.front());
  keysyms.push_back(XKB_KEY_Return);
  EXPECT_NO_THROW(GeneratedKeymap{keysyms});
  keysyms.push_back(XKB_KEY_a);
  EXPECT_THROW(GeneratedKeymap{keysyms}, std::invalid_argument);
}

TEST(KeysymOfCharacter, LineBreaksAndTabAreTheirKeysAndOtherControlsHaveNone) {
  EXPECT_EQ(keysym_of_character(U'\n'), XKB_KEY_Return);
  EXPECT_EQ(keysym_of_character(U'\r'), XKB_KEY_Return);
  EXPECT_EQ(keysym_of_character(U'\t'), XKB_KEY_Tab);
  EXPECT_EQ(keysym_of_character(U'€'), XKB_KEY_EuroSign);
  EXPECT_EQ(keysym_of_character(U'🟢'), 0x0101f7e2u);
  for (const char32_t control : {U'\0', U'\x07', U'\x1b', U'\x7f', U'\x85'}) {
    EXPECT_THROW(keysym_of_character(control), std::invalid_argument)
        << static_cast<std::uint32_t>(control);
  }
}

}  // namespace
}  // namespace zovan::platform::wayland
