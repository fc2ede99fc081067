#pragma once

#include <cstddef>
#include <cstdint>

// What one pointer or key event may ask of the input facility. Every client shares the one
// injector and an event holds it until it is done, so one event must finish in milliseconds:
// these stay far beyond anything a phone sends (a fling turns the wheel a few dozen notches, a
// swipe moves a few hundred pixels, a typed or pasted phrase is a few hundred characters) and
// keep the longest event near a tenth of a second on a local X server.
namespace zovan::input {

// Wheel notches of one mouse_scroll, either way; a larger amount is refused.
inline constexpr std::int64_t max_scroll_steps = 1000;

// Pixels of one mouse_move offset, either way; a larger offset is cut to it, which ends at the
// desktop's edge just as the offset itself would (four 8K screens side by side).
inline constexpr std::int64_t max_move_offset = 32768;

// Characters (code points, a line break counting one) of one type_text; a longer text is refused
// and nothing of it typed.
inline constexpr std::size_t max_typed_characters = 5000;

}  // namespace zovan::input
