#include "platform/wayland/generated_keymap.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace zovan::platform::wayland {
namespace {

// xkb keycodes are evdev codes plus 8; X clients under Xwayland see no keycode past 255.
constexpr std::uint32_t xkb_offset = 8;
constexpr std::uint32_t highest_xkb_keycode = 255;

struct NamedKey {
  xkb_keysym_t keysym;
  std::uint32_t evdev;
  const char* modifier;  // the modifier the key sets, or nullptr
};

// evdev codes from linux/input-event-codes.h, so programs that look at key codes see the keys
// they expect.
constexpr NamedKey named_keys[] = {
    {XKB_KEY_Escape, 1, nullptr},
    {XKB_KEY_BackSpace, 14, nullptr},
    {XKB_KEY_Tab, 15, nullptr},
    {XKB_KEY_Return, 28, nullptr},
    {XKB_KEY_Control_L, 29, "Control"},
    {XKB_KEY_Shift_L, 42, "Shift"},
    {XKB_KEY_Alt_L, 56, "Mod1"},
    {XKB_KEY_Left, 105, nullptr},
    {XKB_KEY_Right, 106, nullptr},
    {XKB_KEY_XF86AudioMute, 113, nullptr},
    {XKB_KEY_XF86AudioLowerVolume, 114, nullptr},
    {XKB_KEY_XF86AudioRaiseVolume, 115, nullptr},
    {XKB_KEY_XF86AudioPlay, 164, nullptr},
};

bool is_named(std::uint32_t evdev) {
  return std::any_of(std::begin(named_keys), std::end(named_keys),
                     [evdev](const NamedKey& key) { return key.evdev == evdev; });
}

std::uint32_t named_evdev(xkb_keysym_t keysym) {
  for (const NamedKey& key : named_keys) {
    if (key.keysym == keysym) return key.evdev;
  }
  throw std::logic_error("not a named key");
}

std::string keysym_name(xkb_keysym_t keysym) {
  char name[64];
  xkb_keysym_get_name(keysym, name, sizeof name);
  return name;
}

struct ContextUnref {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapUnref {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

// The map written out in full (no includes), so it builds without the system's xkb data.
std::string source_of(const std::vector<std::pair<xkb_keysym_t, std::uint32_t>>& keys) {
  std::string keycodes = "xkb_keycodes \"zovan\" {\n minimum = 8;\n maximum = 255;\n";
  std::string symbols = "xkb_symbols \"zovan\" {\n";
  for (const auto& [keysym, evdev] : keys) {
    const std::string code = std::to_string(evdev + xkb_offset);
    keycodes += " <K" + code + "> = " + code + ";\n";
    symbols += " key <K" + code + "> { [ " + keysym_name(keysym) + " ] };\n";
  }
  for (const NamedKey& key : named_keys) {
    if (key.modifier == nullptr) continue;
    symbols += std::string(" modifier_map ") + key.modifier + " { <K" +
               std::to_string(key.evdev + xkb_offset) + "> };\n";
  }
  std::string compat = "xkb_compatibility \"zovan\" {\n";
  for (const NamedKey& key : named_keys) {
    if (key.modifier == nullptr) continue;
    compat += " interpret " + keysym_name(key.keysym) +
              " { action = SetMods(modifiers=" + key.modifier + "); };\n";
  }
  return "xkb_keymap {\n" + keycodes + "};\n" +
         "xkb_types \"zovan\" {\n type \"ONE_LEVEL\" { modifiers = none; "
         "level_name[Level1] = \"Any\"; };\n};\n" +
         compat + "};\n" + symbols + "};\n};\n";
}

}  // namespace

GeneratedKeymap::GeneratedKeymap(std::span<const xkb_keysym_t> characters) {
  std::vector<std::pair<xkb_keysym_t, std::uint32_t>> keys;
  for (const NamedKey& key : named_keys) keys.emplace_back(key.keysym, key.evdev);
  std::uint32_t next = 1;  // evdev code 0 means no key
  for (const xkb_keysym_t keysym : characters) {
    if (std::any_of(keys.begin(), keys.end(),
                    [keysym](const auto& k) { return k.first == keysym; })) {
      continue;
    }
    while (is_named(next)) ++next;
    if (next + xkb_offset > highest_xkb_keycode ||
        keys.size() - std::size(named_keys) >= character_capacity) {
      throw std::invalid_argument("more different characters than one keyboard map holds");
    }
    keys.emplace_back(keysym, next++);
  }
  for (const auto& [keysym, evdev] : keys) entries_.push_back({keysym, evdev});

  const std::unique_ptr<xkb_context, ContextUnref> context(
      xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
  if (!context) throw std::runtime_error("xkbcommon could not start");
  const std::string source = source_of(keys);
  const std::unique_ptr<xkb_keymap, KeymapUnref> keymap(xkb_keymap_new_from_string(
      context.get(), source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) throw std::runtime_error("xkbcommon refused the keyboard map made for typing");
  const std::unique_ptr<char, decltype(&free)> text(
      xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &free);
  if (!text) throw std::runtime_error("xkbcommon could not write out the keyboard map");
  text_ = text.get();
}

std::optional<std::uint32_t> GeneratedKeymap::key_of(xkb_keysym_t keysym) const {
  for (const Entry& entry : entries_) {
    if (entry.keysym == keysym) return entry.evdev;
  }
  return std::nullopt;
}

bool GeneratedKeymap::holds_all(std::span<const xkb_keysym_t> keysyms) const {
  return std::all_of(keysyms.begin(), keysyms.end(),
                     [this](xkb_keysym_t keysym) { return key_of(keysym).has_value(); });
}

std::uint32_t evdev_key_of(Key key) {
  switch (key) {
    case Key::ctrl:
      return named_evdev(XKB_KEY_Control_L);
    case Key::alt:
      return named_evdev(XKB_KEY_Alt_L);
    case Key::tab:
      return named_evdev(XKB_KEY_Tab);
    case Key::esc:
      return named_evdev(XKB_KEY_Escape);
    case Key::left:
      return named_evdev(XKB_KEY_Left);
    case Key::backspace:
      return named_evdev(XKB_KEY_BackSpace);
    case Key::volume_mute:
      return named_evdev(XKB_KEY_XF86AudioMute);
    case Key::volume_up:
      return named_evdev(XKB_KEY_XF86AudioRaiseVolume);
    case Key::volume_down:
      return named_evdev(XKB_KEY_XF86AudioLowerVolume);
    case Key::play_pause:
      return named_evdev(XKB_KEY_XF86AudioPlay);
  }
  throw std::logic_error("unknown key");
}

std::uint32_t evdev_key_of(RawKey key) {
  switch (key) {
    case RawKey::enter:
      return named_evdev(XKB_KEY_Return);
    case RawKey::right:
      return named_evdev(XKB_KEY_Right);
  }
  throw std::logic_error("unknown key");
}

xkb_keysym_t keysym_of_character(char32_t character) {
  if (character == U'\n' || character == U'\r') return XKB_KEY_Return;
  if (character == U'\t') return XKB_KEY_Tab;
  if (character < 0x20 || (character >= 0x7f && character < 0xa0)) {
    throw std::invalid_argument("control character " +
                                std::to_string(static_cast<std::uint32_t>(character)) +
                                " has no key");
  }
  const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
  return keysym != XKB_KEY_NoSymbol ? keysym : 0x01000000 | character;
}

}  // namespace zovan::platform::wayland
