#pragma once

#include <optional>
#include <string_view>

#include "platform/keys.h"

// The wire's names of the platform's keys.
namespace zovan::input {

// The key called `name`, compared whole and case-sensitive; nullopt for any other text.
std::optional<platform::Key> find_key(std::string_view name);

// As find_key, but throws std::invalid_argument naming every known key when there is none.
platform::Key key_named(std::string_view name);

// The name the wire and the key rules use for `key` ("ctrl", "volumemute", ...).
std::string_view key_name(platform::Key key);

}  // namespace zovan::input
