#pragma once

#include <vector>

#include <X11/X.h>

#include "platform/keys.h"

namespace zovan::platform::x11 {

// The keysym of a named key; media and volume keys are the XF86 ones.
KeySym keysym_of(Key key);

// The keysym of a raw key: Return, or the Right arrow.
KeySym keysym_of(RawKey key);

// The keysyms that type `character`, best first: the one keymaps use (legacy keysyms such as
// EuroSign), then its Unicode form. Line breaks give Return, tab gives Tab. Empty when the
// character cannot be typed (other control characters).
std::vector<KeySym> keysyms_of_character(char32_t character);

}  // namespace zovan::platform::x11
