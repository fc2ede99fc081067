#pragma once

#include <memory>

#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"

namespace zovan::platform::x11 {

// Synthetic input through XTest on $DISPLAY; open_input_injector and open_raw_keyboard on an
// X11 session. Throw std::runtime_error naming the display when it cannot be opened.
std::unique_ptr<InputInjector> open_x11_input_injector();
std::unique_ptr<RawKeyboard> open_x11_raw_keyboard();

}  // namespace zovan::platform::x11
