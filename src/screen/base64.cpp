#include "screen/base64.h"

#include <array>
#include <cstring>

namespace zovan::screen {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both characters of every 12-bit group, so each 3 input bytes take two lookups.
constexpr std::array<char, 4096 * 2> make_pairs() {
  std::array<char, 4096 * 2> pairs{};
  for (int i = 0; i < 4096; ++i) {
    pairs[2 * i] = kAlphabet[i >> 6];
    pairs[2 * i + 1] = kAlphabet[i & 63];
  }
  return pairs;
}
constexpr auto kPairs = make_pairs();

}  // namespace

void base64_encode(std::span<const std::uint8_t> bytes, std::string& text) {
  const std::size_t whole = bytes.size() / 3;
  const std::size_t rest = bytes.size() % 3;
  text.resize((whole + (rest != 0)) * 4);
  char* out = text.data();
  const std::uint8_t* in = bytes.data();
  for (std::size_t i = 0; i < whole; ++i, in += 3, out += 4) {
    const std::uint32_t group = (std::uint32_t(in[0]) << 16) | (in[1] << 8) | in[2];
    std::memcpy(out, &kPairs[2 * (group >> 12)], 2);
    std::memcpy(out + 2, &kPairs[2 * (group & 0xFFF)], 2);
  }
  if (rest != 0) {
    const std::uint32_t group = (std::uint32_t(in[0]) << 16) | (rest == 2 ? in[1] << 8 : 0);
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 63];
    out[2] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out[3] = '=';
  }
}

}  // namespace zovan::screen
