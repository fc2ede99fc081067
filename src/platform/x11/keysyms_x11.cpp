#include "platform/x11/keysyms_x11.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace zovan::platform::x11 {

KeySym keysym_of(Key key) {
  switch (key) {
    case Key::ctrl:
      return XK_Control_L;
    case Key::alt:
      return XK_Alt_L;
    case Key::tab:
      return XK_Tab;
    case Key::esc:
      return XK_Escape;
    case Key::left:
      return XK_Left;
    case Key::backspace:
      return XK_BackSpace;
    case Key::volume_mute:
      return XF86XK_AudioMute;
    case Key::volume_up:
      return XF86XK_AudioRaiseVolume;
    case Key::volume_down:
      return XF86XK_AudioLowerVolume;
    case Key::play_pause:
      return XF86XK_AudioPlay;
  }
  return NoSymbol;
}

KeySym keysym_of(RawKey key) {
  switch (key) {
    case RawKey::enter:
      return XK_Return;
    case RawKey::right:
      return XK_Right;
  }
  return NoSymbol;
}

std::vector<KeySym> keysyms_of_character(char32_t character) {
  if (character == U'\n' || character == U'\r') return {XK_Return};
  if (character == U'\t') return {XK_Tab};
  if (character < 0x20 || (character >= 0x7f && character < 0xa0)) return {};
  std::vector<KeySym> keysyms;
  const KeySym best = xkb_utf32_to_keysym(character);
  if (best != NoSymbol) keysyms.push_back(best);
  const KeySym unicode = 0x01000000 | character;
  if (character >= 0x100 && unicode != best) keysyms.push_back(unicode);
  return keysyms;
}

}  // namespace zovan::platform::x11
