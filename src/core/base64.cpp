#include "core/base64.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The encoder's bulk loop is compiled once per SIMD target; HWY_DYNAMIC_DISPATCH picks the best
// one this CPU runs. Everything else in this file is compiled once, under HWY_ONCE.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/base64.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zovan {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// EncodeGroups(bytes, size, text) encodes groups of three bytes from the front of `bytes` into
// `text`, four characters each, as long as a whole vector load stays inside the input: nothing
// past `size` is ever read. It returns how many bytes it took, a multiple of 3; the caller
// encodes the rest.
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
// Without real vectors the scalar pair table is faster than emulating the shuffles.
std::size_t EncodeGroups(const std::uint8_t*, std::size_t, char*) { return 0; }
#else
// What to add to a 6-bit value to reach its character, by the value's class: 0 for a-z (26-51),
// 1-10 for 0-9 (52-61), 11 for "+", 12 for "/" and 13 for A-Z (0-25).
constexpr std::array<std::uint8_t, 16> class_offsets() {
  std::array<std::uint8_t, 16> offsets{};
  offsets[0] = 'a' - 26;
  for (int i = 1; i <= 10; ++i) offsets[i] = std::uint8_t('0' - 52);
  offsets[11] = std::uint8_t('+' - 62);
  offsets[12] = std::uint8_t('/' - 63);
  offsets[13] = 'A';
  return offsets;
}

std::size_t EncodeGroups(const std::uint8_t* bytes, std::size_t size, char* text) {
  // Each 16-byte block of a vector takes 12 input bytes and gives 16 characters. Capped at 64
  // bytes, the most the word table below spreads.
  const hn::CappedTag<std::uint8_t, 64> d8;
  const hn::Repartition<std::uint16_t, decltype(d8)> d16;
  const hn::Repartition<std::uint32_t, decltype(d8)> d32;
  const hn::Repartition<std::int8_t, decltype(d8)> di8;
  const std::size_t lanes = hn::Lanes(d8);
  const std::size_t taken = lanes / 16 * 12;

  // Byte shuffles stay inside a 16-byte block, so on wider vectors block k first gets input
  // words 3k, 3k + 1 and 3k + 2 (its fourth word is not used).
  HWY_ALIGN static constexpr std::uint32_t word_table[16] = {0, 1, 2, 2, 3, 4,  5,  5,
                                                             6, 7, 8, 8, 9, 10, 11, 11};
  const auto words = hn::SetTableIndices(d32, word_table);
  // Input bytes b0 b1 b2 of a group go to a 32-bit lane as b1 b0 b2 b1: two big-endian 16-bit
  // halves, b0b1 below and b1b2 above, so one 16-bit multiply moves each 6-bit field in place.
  HWY_ALIGN static constexpr std::uint8_t spread_table[16] = {1, 0, 2, 1, 4,  3, 5,  4,
                                                              7, 6, 8, 7, 10, 9, 11, 10};
  const auto spread = hn::LoadDup128(d8, spread_table);
  HWY_ALIGN static constexpr auto offset_table = class_offsets();
  const auto offsets = hn::LoadDup128(d8, offset_table.data());

  // In the b0b1 half the first field is bits 10-15 and the second bits 4-9; in the b1b2 half the
  // third is bits 6-11 and the fourth bits 0-5. The high half of a product by 2^6 (2^10) brings
  // the first (third) field down to the half's low byte; a low product by 2^4 (2^8) lifts the
  // second (fourth) into its high byte. Each 32-bit lane then holds the four fields in order.
  const auto high_fields = hn::BitCast(d16, hn::Set(d32, 0x0FC0FC00u));
  const auto high_shift = hn::BitCast(d16, hn::Set(d32, 0x04000040u));
  const auto low_fields = hn::BitCast(d16, hn::Set(d32, 0x003F03F0u));
  const auto low_shift = hn::BitCast(d16, hn::Set(d32, 0x01000010u));

  std::size_t done = 0;
  for (; done + lanes <= size; done += taken, text += lanes) {
    auto in = hn::LoadU(d8, bytes + done);
    if (lanes > 16) in = hn::BitCast(d8, hn::TableLookupLanes(hn::BitCast(d32, in), words));
    const auto halves = hn::BitCast(d16, hn::TableLookupBytes(in, spread));
    const auto values =
        hn::BitCast(d8, hn::Or(hn::MulHigh(hn::And(halves, high_fields), high_shift),
                               hn::Mul(hn::And(halves, low_fields), low_shift)));
    // Each value's class (see class_offsets): the amount past 51, or 13 below 26. Values stay
    // below 64, so the signed compare is exact.
    const auto upper_case = hn::RebindMask(d8, hn::Lt(hn::BitCast(di8, values), hn::Set(di8, 26)));
    const auto classes =
        hn::IfThenElse(upper_case, hn::Set(d8, 13), hn::SaturatedSub(values, hn::Set(d8, 51)));
    hn::StoreU(hn::Add(values, hn::TableLookupBytes(offsets, classes)), d8,
               reinterpret_cast<std::uint8_t*>(text));
  }
  return done;
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace zovan
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zovan {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t invalid = 0xff;

constexpr std::array<std::uint8_t, 256> make_reverse_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(invalid);
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr auto reverse_table = make_reverse_table();

// Both characters of every 12-bit group, so each 3 input bytes take two lookups: screen frames
// are encoded at 20 a second.
constexpr std::array<char, 4096 * 2> make_pairs() {
  std::array<char, 4096 * 2> table{};
  for (std::size_t i = 0; i < 4096; ++i) {
    table[2 * i] = alphabet[i >> 6];
    table[2 * i + 1] = alphabet[i & 63];
  }
  return table;
}

constexpr auto pairs = make_pairs();

}  // namespace

HWY_EXPORT(EncodeGroups);

void base64_encode(std::span<const std::uint8_t> bytes, std::string& text) {
  const std::size_t whole = bytes.size() / 3;
  const std::size_t rest = bytes.size() % 3;
  text.resize((whole + (rest != 0)) * 4);
  const std::size_t done =
      HWY_DYNAMIC_DISPATCH(EncodeGroups)(bytes.data(), bytes.size(), text.data());
  char* out = text.data() + done / 3 * 4;
  const std::uint8_t* in = bytes.data() + done;
  for (std::size_t i = done / 3; i < whole; ++i, in += 3, out += 4) {
    const std::uint32_t group = (std::uint32_t(in[0]) << 16) | (in[1] << 8) | in[2];
    std::memcpy(out, &pairs[2 * (group >> 12)], 2);
    std::memcpy(out + 2, &pairs[2 * (group & 0xFFF)], 2);
  }
  if (rest != 0) {
    const std::uint32_t group = (std::uint32_t(in[0]) << 16) | (rest == 2 ? in[1] << 8 : 0);
    out[0] = alphabet[group >> 18];
    out[1] = alphabet[(group >> 12) & 63];
    out[2] = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
    out[3] = '=';
  }
}

std::string base64_encode(std::string_view bytes) {
  std::string text;
  base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, text);
  return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
  // Padding is optional, but when present it must complete the last group of four.
  if (text.size() % 4 == 0 && !text.empty()) {
    if (text.back() == '=') text.remove_suffix(1);
    if (text.back() == '=') text.remove_suffix(1);
  }
  if (text.size() % 4 == 1) return std::nullopt;

  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const char c : text) {
    const std::uint8_t value = reverse_table[static_cast<unsigned char>(c)];
    if (value == invalid) return std::nullopt;
    bits = (bits << 6 | value) & 0xffffff;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out += static_cast<char>((bits >> bit_count) & 0xff);
    }
  }
  return out;
}

}  // namespace zovan
#endif  // HWY_ONCE
