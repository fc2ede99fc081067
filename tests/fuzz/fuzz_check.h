#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zovan::fuzz {

// Stops the run with a crash report when a codec property fails, so libFuzzer keeps the input.
inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "codec property failed: %s\n", property);
  std::abort();
}

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zovan::fuzz
