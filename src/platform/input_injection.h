#pragma once

#include <memory>

#include "input/input_injector.h"

namespace zovan::platform {

// Opens synthetic pointer and keyboard input on this platform's desktop, fail-safe off. The
// injector holds its own connection and may be shared by every handler thread. Throws
// std::runtime_error saying what it tried (on X11, the display) when there is no desktop to drive.
std::unique_ptr<input::InputInjector> open_input_injector();

}  // namespace zovan::platform
