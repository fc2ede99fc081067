#pragma once

#include <cstdint>
#include <vector>

#include <X11/X.h>

#include "input/key_names.h"

namespace zovan::platform::x11 {

// The keysym of a named key; media and volume keys are the XF86 ones.
KeySym keysym_of(input::Key key);

// The keysym of Windows virtual key `vk_code`. Throws std::invalid_argument for a code the
// system does not send.
KeySym keysym_of_virtual_key(std::uint8_t vk_code);

// The keysyms that type `character`, best first: the one keymaps use (legacy keysyms such as
// EuroSign), then its Unicode form. Line breaks give Return, tab gives Tab. Empty when the
// character cannot be typed (other control characters).
std::vector<KeySym> keysyms_of_character(char32_t character);

}  // namespace zovan::platform::x11
