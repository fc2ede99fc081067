#pragma once

#include <cstdint>

#include <boost/json/value.hpp>

namespace zovan::input {

// The integer a mouse_scroll `amount` stands for: an integer unchanged, a floating-point number
// truncated toward zero, true and false as 1 and 0, text holding a decimal integer (optional
// sign, optional surrounding ASCII white space) parsed. Throws std::invalid_argument for any
// other value ("2.5", "abc", null, arrays, objects) and for values beyond 64 bits.
std::int64_t integer_amount(const boost::json::value& amount);

}  // namespace zovan::input
