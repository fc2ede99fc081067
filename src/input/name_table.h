#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace zovan::input {

// A fixed table of the wire's names and the values they stand for, looked up either way.
template <typename Value, std::size_t size>
struct NameTable {
  std::array<std::pair<std::string_view, Value>, size> entries;

  // The value called `name`, compared whole and case-sensitive; nullopt for any other text.
  constexpr std::optional<Value> find(std::string_view name) const {
    for (const auto& [known, value] : entries) {
      if (known == name) return value;
    }
    return std::nullopt;
  }

  // The name of `value`; "?" for a value the table lacks.
  constexpr std::string_view name_of(Value value) const {
    for (const auto& [known, entry] : entries) {
      if (entry == value) return known;
    }
    return "?";
  }
};

}  // namespace zovan::input
