#include "platform/x11/keymap_x11.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include <X11/keysym.h>

namespace zovan::platform::x11 {

KeymapSnapshot::KeymapSnapshot(Display* display, std::vector<KeyCode> lent)
    : desc_(XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd)),
      modmap_(XGetModifierMapping(display)),
      lent_(std::move(lent)) {
  XkbStateRec state{};
  if (!desc_ || desc_->map == nullptr || !modmap_ ||
      XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
    throw std::runtime_error("the X server did not give its keyboard map");
  }
  group_ = state.group;
  mods_ = state.mods;
  find_level_modifiers();
}

bool KeymapSnapshot::is_key(KeyCode keycode) const {
  return XkbKeyNumGroups(desc_.get(), keycode) > 0 &&
         std::find(lent_.begin(), lent_.end(), keycode) == lent_.end();
}

int KeymapSnapshot::group_of(KeyCode keycode) const {
  const int groups = XkbKeyNumGroups(desc_.get(), keycode);
  if (group_ < groups) return group_;
  // A group the key lacks is brought into range the way the key asks.
  const unsigned int info = XkbKeyGroupInfo(desc_.get(), keycode);
  switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange:
      return groups - 1;
    case XkbRedirectIntoRange: {
      const int target = XkbOutOfRangeGroupNumber(info);
      return target < groups ? target : 0;
    }
    default:
      return group_ % groups;
  }
}

int KeymapSnapshot::level_of(KeyCode keycode, int group, unsigned int mods) const {
  const XkbKeyTypePtr type = XkbKeyKeyType(desc_.get(), keycode, group);
  const unsigned int relevant = mods & type->mods.mask;
  for (int i = 0; i < type->map_count; ++i) {
    const auto& entry = type->map[i];
    if (entry.active && entry.mods.mask == relevant) return entry.level;
  }
  return 0;
}

KeySym KeymapSnapshot::symbol_at(KeyCode keycode, int group, int level) const {
  if (level >= XkbKeyGroupsWidth(desc_.get(), keycode)) return NoSymbol;
  return XkbKeySymEntry(desc_.get(), keycode, level, group);
}

std::optional<KeyCode> KeymapSnapshot::find_with(KeySym keysym, unsigned int pressed_mods) const {
  for (int keycode = desc_->min_key_code; keycode <= desc_->max_key_code; ++keycode) {
    const auto code = static_cast<KeyCode>(keycode);
    if (!is_key(code)) continue;
    const int group = group_of(code);
    if (symbol_at(code, group, level_of(code, group, mods_ | pressed_mods)) == keysym) return code;
  }
  return std::nullopt;
}

std::optional<KeyCode> KeymapSnapshot::find_plain(KeySym keysym) const {
  return find_with(keysym, 0);
}

std::optional<KeyStroke> KeymapSnapshot::find_typing(KeySym keysym) const {
  // Every combination of the level modifiers, fewest first.
  const unsigned int combinations = 1u << std::min<std::size_t>(level_modifiers_.size(), 4);
  std::vector<unsigned int> subsets(combinations);
  for (unsigned int i = 0; i < combinations; ++i) subsets[i] = i;
  std::stable_sort(subsets.begin(), subsets.end(), [](unsigned int a, unsigned int b) {
    return std::popcount(a) < std::popcount(b);
  });
  for (const unsigned int subset : subsets) {
    unsigned int mods = 0;
    KeyStroke stroke;
    for (std::size_t bit = 0; bit < level_modifiers_.size() && bit < 4; ++bit) {
      if ((subset & (1u << bit)) == 0) continue;
      mods |= level_modifiers_[bit].first;
      stroke.modifiers.push_back(level_modifiers_[bit].second);
    }
    if (auto keycode = find_with(keysym, mods)) {
      stroke.keycode = *keycode;
      return stroke;
    }
  }
  return std::nullopt;
}

std::vector<KeyCode> KeymapSnapshot::spare_keycodes() const {
  std::vector<KeyCode> spare;
  for (int keycode = desc_->max_key_code; keycode >= desc_->min_key_code; --keycode) {
    if (!is_key(static_cast<KeyCode>(keycode))) spare.push_back(static_cast<KeyCode>(keycode));
  }
  return spare;
}

void KeymapSnapshot::find_level_modifiers() {
  const int per_modifier = modmap_->max_keypermod;
  for (int index = 0; index < 8; ++index) {
    // Lock and Control change what a key means, not just its level.
    if (index == LockMapIndex || index == ControlMapIndex) continue;
    for (int k = 0; k < per_modifier; ++k) {
      const KeyCode keycode = modmap_->modifiermap[index * per_modifier + k];
      if (keycode == 0 || !is_key(keycode)) continue;
      const KeySym symbol = symbol_at(keycode, group_of(keycode), 0);
      const bool shift = index == ShiftMapIndex && (symbol == XK_Shift_L || symbol == XK_Shift_R);
      if (shift || symbol == XK_ISO_Level3_Shift || symbol == XK_ISO_Level5_Shift) {
        level_modifiers_.emplace_back(1u << index, keycode);
        break;
      }
    }
  }
}

}  // namespace zovan::platform::x11
