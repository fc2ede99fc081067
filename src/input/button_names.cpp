#include "input/button_names.h"

#include <stdexcept>
#include <string>

#include "core/diagnostic_text.h"
#include "input/name_table.h"

namespace zovan::input {
namespace {

using platform::MouseButton;

constexpr NameTable<MouseButton, 3> button_table{{{
    {"left", MouseButton::left},
    {"middle", MouseButton::middle},
    {"right", MouseButton::right},
}}};

}  // namespace

MouseButton button_named(std::string_view name) {
  if (auto button = button_table.find(name)) return *button;
  throw std::invalid_argument("unknown mouse button '" + printable_text(name) +
                              "'; the buttons are left, middle and right");
}

std::string_view button_name(MouseButton button) { return button_table.name_of(button); }

}  // namespace zovan::input
