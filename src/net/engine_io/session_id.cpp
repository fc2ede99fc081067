#include "net/engine_io/session_id.h"

#include <array>
#include <cstdint>
#include <random>

namespace zovan::net::engine_io {

std::string new_session_id() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // random_device reads the kernel's generator on Linux and the CSPRNG on Windows; one per
  // call keeps this free of shared mutable state.
  std::random_device source;
  std::string id;
  id.reserve(22);
  std::uint64_t bits = 0;
  int available = 0;
  for (int i = 0; i < 22; ++i) {
    if (available < 6) {
      bits = (static_cast<std::uint64_t>(source()) << 32) | source();
      available = 64;
    }
    id.push_back(alphabet[bits & 63]);
    bits >>= 6;
    available -= 6;
  }
  return id;
}

}  // namespace zovan::net::engine_io
