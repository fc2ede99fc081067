#include "core/control_state.h"

#include <utility>

namespace zovan {

AtomicJsonValue::AtomicJsonValue(boost::json::value initial)
    : value_(std::make_shared<const boost::json::value>(std::move(initial))) {}

boost::json::value AtomicJsonValue::load() const { return *value_.load(); }

void AtomicJsonValue::store(boost::json::value value) {
  value_.store(std::make_shared<const boost::json::value>(std::move(value)));
}

}  // namespace zovan
