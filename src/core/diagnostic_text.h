#pragma once

#include <string>

#include <boost/json/value.hpp>

namespace zovan {

// A JSON value as a diagnostic line shows it: numbers in decimal (2, -3, 2.5, and 2.0 keeps its
// fraction), text as it is without quotes, everything else as JSON text. Control characters in
// text are written as escapes so the line stays one line.
std::string diagnostic_text(const boost::json::value& value);

}  // namespace zovan
