#pragma once

#include <string_view>

#include <boost/json/value.hpp>

namespace zovan {

// The value of field `name` of an event argument, or `fallback` when the field is absent.
// A present field comes back as it arrived, whatever its JSON type.
// Throws std::invalid_argument when `data` is not a JSON object (a handler failure).
boost::json::value field_or(const boost::json::value& data, std::string_view name,
                            boost::json::value fallback);

// Whether `data` has field `name`. Throws std::invalid_argument when `data` is not an object.
bool has_field(const boost::json::value& data, std::string_view name);

// The truth value of an event field: false, null, any number equal to zero, empty text, an
// empty array and an empty object are false; every other value is true ("false" is true).
bool truth_value(const boost::json::value& value);

}  // namespace zovan
