#include "core/event_args.h"

#include <stdexcept>
#include <string>

namespace zovan {
namespace {

const boost::json::object& as_argument_object(const boost::json::value& data) {
  if (const auto* object = data.if_object()) return *object;
  throw std::invalid_argument(std::string("the event argument is not a JSON object but ") +
                              std::string(to_string(data.kind())));
}

}  // namespace

boost::json::value field_or(const boost::json::value& data, std::string_view name,
                            boost::json::value fallback) {
  const auto& object = as_argument_object(data);
  if (const auto* found = object.if_contains(name)) return *found;
  return fallback;
}

bool has_field(const boost::json::value& data, std::string_view name) {
  return as_argument_object(data).contains(name);
}

bool truth_value(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::null:
      return false;
    case boost::json::kind::bool_:
      return value.get_bool();
    case boost::json::kind::int64:
      return value.get_int64() != 0;
    case boost::json::kind::uint64:
      return value.get_uint64() != 0;
    case boost::json::kind::double_:
      return value.get_double() != 0.0;  // -0.0 and 0.0 alike; NaN is true
    case boost::json::kind::string:
      return !value.get_string().empty();
    case boost::json::kind::array:
      return !value.get_array().empty();
    case boost::json::kind::object:
      return !value.get_object().empty();
  }
  return true;
}

}  // namespace zovan
