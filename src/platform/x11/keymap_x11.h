#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// A stroke that yields one keysym: hold `modifiers` down in order, press and release `keycode`,
// let the modifiers go.
struct KeyStroke {
  KeyCode keycode = 0;
  std::vector<KeyCode> modifiers;
};

// The keyboard map and state as the server has them when made: which key gives a keysym in the
// current group (so any layout works), and which keycodes carry no symbol at all.
class KeymapSnapshot {
 public:
  // `lent` are keycodes this process mapped for a while (SpareKeys): looked up as spare, never
  // as keys. Throws std::runtime_error when the server will not give its keyboard map.
  KeymapSnapshot(Display* display, std::vector<KeyCode> lent);

  // A key that gives `keysym` with the modifiers in effect now and nothing pressed besides.
  std::optional<KeyCode> find_plain(KeySym keysym) const;
  // A key that gives `keysym`, with as few level modifiers (Shift, level three, level five)
  // held as possible; Lock and Num Lock are taken as they are, never toggled.
  std::optional<KeyStroke> find_typing(KeySym keysym) const;
  // The keycodes with no symbol in any group and the lent ones, highest first.
  std::vector<KeyCode> spare_keycodes() const;

 private:
  struct DescDeleter {
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, XkbAllComponentsMask, True); }
  };
  struct ModmapDeleter {
    void operator()(XModifierKeymap* modmap) const { XFreeModifiermap(modmap); }
  };

  bool is_key(KeyCode keycode) const;
  int group_of(KeyCode keycode) const;
  int level_of(KeyCode keycode, int group, unsigned int mods) const;
  KeySym symbol_at(KeyCode keycode, int group, int level) const;
  std::optional<KeyCode> find_with(KeySym keysym, unsigned int pressed_mods) const;
  void find_level_modifiers();

  std::unique_ptr<XkbDescRec, DescDeleter> desc_;
  std::unique_ptr<XModifierKeymap, ModmapDeleter> modmap_;
  std::vector<KeyCode> lent_;
  int group_ = 0;
  unsigned int mods_ = 0;
  // The modifier bits that only pick a level, each with a key that sets it.
  std::vector<std::pair<unsigned int, KeyCode>> level_modifiers_;
};

}  // namespace zovan::platform::x11
