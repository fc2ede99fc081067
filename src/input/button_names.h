#pragma once

#include <string_view>

#include "platform/mouse_button.h"

// The wire's names of the mouse buttons.
namespace zovan::input {

// The button called `name` ("left", "middle" or "right"), compared whole and case-sensitive.
// Throws std::invalid_argument naming the known buttons for any other text.
platform::MouseButton button_named(std::string_view name);

// The wire's name of `button`.
std::string_view button_name(platform::MouseButton button);

}  // namespace zovan::input
