#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

// How text a client sent is shown on a diagnostic line. Every piece of client text that reaches a
// line goes through printable_text (directly or by the two JSON forms below), so that no client
// can forge a line, send escape sequences to the operator's terminal, or write megabytes a line.
namespace zovan {

// Characters of one piece of client text a line shows; the rest is cut off.
inline constexpr std::size_t piece_characters = 200;

// `text` with every character that could break or steer a line written as a visible escape: line
// feed, carriage return and tab as \n, \r and \t, the other C0 controls, DEL and the C1 controls
// (U+0080..U+009F) as \u followed by four hex digits (\u001b, \u0085), and each byte that is not
// part of well-formed UTF-8 as \x followed by two (\xff). Other characters, backslash included,
// stay as they are. Past `max_characters` characters of `text` (an escape counts as the one
// character it stands for) the rest is replaced by "…[N bytes]", N being the size of the whole.
std::string printable_text(std::string_view text, std::size_t max_characters = piece_characters);

// A JSON value as JSON text for a failure message (as boost::json::serialize writes it), through
// printable_text. Only the start of a large value is kept while it is written.
std::string printable_json(const boost::json::value& value);

// A JSON value as a diagnostic line shows it: numbers in decimal (2, -3, 2.5, and 2.0 keeps its
// fraction), text as it is without quotes, everything else as JSON text; through printable_text.
std::string diagnostic_text(const boost::json::value& value);

}  // namespace zovan
