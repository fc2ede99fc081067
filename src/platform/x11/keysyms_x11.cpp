#include "platform/x11/keysyms_x11.h"

#include <stdexcept>
#include <string>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include "input/virtual_keys.h"

namespace zovan::platform::x11 {

KeySym keysym_of(input::Key key) {
  using input::Key;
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

KeySym keysym_of_virtual_key(std::uint8_t vk_code) {
  switch (vk_code) {
    case input::VK_RETURN:
      return XK_Return;
    case input::VK_RIGHT:
      return XK_Right;
    default:
      throw std::invalid_argument("virtual key " + std::to_string(vk_code) +
                                  " has no X11 key here; the raw keys are 13 (VK_RETURN) and "
                                  "39 (VK_RIGHT)");
  }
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
