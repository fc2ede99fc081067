#pragma once

#include <memory>

#include "input/raw_keyboard.h"

namespace zovan::platform {

// Opens the raw key stroke path on this platform's desktop: no fail-safe, its own connection,
// safe to share between threads. Throws std::runtime_error when there is no desktop to drive.
std::unique_ptr<input::RawKeyboard> open_raw_keyboard();

}  // namespace zovan::platform
