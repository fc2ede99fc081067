#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "platform/keys.h"

namespace zovan::platform::win32 {

// The virtual-key code of a named key, and whether Windows sends it with the extended-key flag
// (arrows, and the media keys, whose scan codes carry the E0 prefix).
struct VirtualKey {
  WORD code = 0;
  bool extended = false;
};
VirtualKey virtual_key_of(Key key);

// One key event for SendInput: by virtual key with its scan code, down or up.
INPUT key_event(const VirtualKey& key, bool down);

// Key events that type one character through KEYEVENTF_UNICODE: a down and an up per UTF-16 unit,
// so a character past U+FFFF goes as its two surrogates. Line breaks and tab go as their keys.
// Throws std::invalid_argument for other control characters, which have no key.
std::vector<INPUT> character_events(char32_t character);

// Sends `events` at once. Throws std::runtime_error when Windows took none or only some of them
// (input blocked by a higher-integrity window, or the desktop is locked).
void send_inputs(const std::vector<INPUT>& events);

}  // namespace zovan::platform::win32
