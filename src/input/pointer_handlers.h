#pragma once

#include <boost/json/value.hpp>

#include "platform/input_injection.h"

// The mouse_* event handlers. Each takes the event's argument and the injector to act through;
// none catches anything: a failure (bad argument, fail-safe, unknown button) is left to the event
// layer. Safe to call from several handler threads at once.
namespace zovan::input {

// Moves the pointer by the `dx` and `dy` fields (0 when absent). Both must be numbers;
// fractions are rounded to the nearest pixel, halves away from zero, and each is cut to
// max_move_offset (event_bounds.h) either way. Offsets of 0 and 0 inject nothing.
void handle_mouse_move(const boost::json::value& data, platform::InputInjector& injector);

// Clicks the `button` field ("left" when absent; the names of button_names.h) once where the
// pointer is.
void handle_mouse_click(const boost::json::value& data, platform::InputInjector& injector);

// Turns the wheel by the `amount` field (0 when absent) as integer_amount() reads it; a zero
// amount injects nothing. Throws std::invalid_argument, turning nothing, for an amount beyond
// max_scroll_steps (event_bounds.h) either way.
void handle_mouse_scroll(const boost::json::value& data, platform::InputInjector& injector);

}  // namespace zovan::input
