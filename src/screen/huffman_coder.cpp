#include "screen/huffman_coder.h"

#include <bit>
#include <stdexcept>
#include <string>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "screen/huffman_coder.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#ifndef ZOVAN_SCREEN_HUFFMAN_CODER_TABLES
#define ZOVAN_SCREEN_HUFFMAN_CODER_TABLES
namespace zovan::screen::kernels {
namespace {

// The size category of a coefficient or DC difference v, looked up by v (v - 1 when negative)
// modulo 4096: one load where computing it takes six instructions and, for a DC difference of
// 0, a branch. With 8-bit samples coefficients lie in -1024..1023 and differences in
// -2047..2047; the modulo keeps any other value within the table, with a wrong size.
constexpr std::uint32_t kSizeIndexMask = 4095;
constexpr std::array<std::uint8_t, kSizeIndexMask + 1> kSizeOf = [] {
  std::array<std::uint8_t, kSizeIndexMask + 1> sizes{};
  for (std::uint32_t i = 0; i <= kSizeIndexMask; ++i) {
    sizes[i] = std::uint8_t(std::bit_width(i < 2048 ? i : kSizeIndexMask - i));
  }
  return sizes;
}();

// v, or v - 1 when negative: modulo 4096 the index of v's size in kSizeOf, and its low bits
// are those that follow v's symbol.
constexpr std::uint32_t size_index(std::int32_t v) { return std::uint32_t(v + (v >> 31)); }

}  // namespace
}  // namespace zovan::screen::kernels
#endif

HWY_BEFORE_NAMESPACE();
namespace zovan::screen::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The zigzag: natural index of the coefficient at each position of the coded order, walking
// the anti-diagonals alternately up and down.
constexpr std::array<std::uint8_t, 64> kNatural = [] {
  std::array<std::uint8_t, 64> natural{};
  int position = 0;
  for (int sum = 0; sum < 15; ++sum) {
    const int low = sum < 8 ? 0 : sum - 7;
    const int high = sum < 8 ? sum : 7;
    for (int i = 0; i <= high - low; ++i) {
      const int row = sum % 2 != 0 ? low + i : high - i;
      natural[position++] = std::uint8_t(row * 8 + (sum - row));
    }
  }
  return natural;
}();

// A block in coded order: bit i of `nonzero` set where position i is not 0, and each
// coefficient v read as the low 12 bits of v, or of v - 1 when negative: the index of its size
// (kSizeOf), and above the size the bits that follow v's symbol.
#if HWY_TARGET <= HWY_AVX3

// Any 16-bit lane can take any of the 64: the whole block is reordered up front.
struct Coded {
  static constexpr bool kMaskedIndex = true;
  std::uint64_t nonzero;
  HWY_ALIGN std::uint16_t at[64];

  HWY_INLINE void take(const std::int16_t* block) {
    HWY_ALIGN static constexpr auto kIndices = [] {
      std::array<std::uint16_t, 64> indices{};
      for (int i = 0; i < 64; ++i) {
        indices[i] = kNatural[i];
      }
      return indices;
    }();
    // Each half of the coded order picks from all 64 coefficients, the two vectors' lanes.
    const __m512i low = _mm512_loadu_si512(block);
    const __m512i high = _mm512_loadu_si512(block + 32);
    __m512i half[2] = {
        _mm512_permutex2var_epi16(low, _mm512_load_si512(kIndices.data()), high),
        _mm512_permutex2var_epi16(low, _mm512_load_si512(kIndices.data() + 32), high)};
    const __m512i low_bits = _mm512_set1_epi16(std::int16_t(kSizeIndexMask));
    for (int h = 0; h < 2; ++h) {
      half[h] = _mm512_add_epi16(half[h], _mm512_srai_epi16(half[h], 15));
      _mm512_store_si512(at + 32 * h, _mm512_and_si512(half[h], low_bits));
    }
    // v - 1 is not 0 for any negative v.
    nonzero = std::uint64_t(_mm512_test_epi16_mask(half[0], half[0])) |
              std::uint64_t(_mm512_test_epi16_mask(half[1], half[1])) << 32;
  }

  HWY_INLINE std::uint32_t index(int position) const { return at[position]; }
};

#elif HWY_TARGET == HWY_AVX2

// Where the narrowing in Coded::take puts natural index n: row r = n / 8 goes to 16-byte group
// 2 (r / 4) + r % 2, at byte 8 ((r / 2) % 2) + n % 8.
constexpr int group_of(int n) { return 2 * (n / 32) + (n / 8) % 2; }
constexpr int byte_of(int n) { return 8 * ((n / 16) % 2) + n % 8; }

// The block's zero tests as bytes, put in coded order by byte shuffles, then one bit each. A
// shuffle picks within 16 bytes only: each 16 bytes of the tests go to both halves of a vector,
// and every half of the result gathers its bytes from the four such vectors. Each coefficient
// is read where it lies.
struct Coded {
  static constexpr bool kMaskedIndex = false;
  std::uint64_t nonzero;
  const std::int16_t* block;

  // Picks[h][g]: for byte i of result vector h (coded position 32 h + i), its byte in group g,
  // or 0x80 (a zero) where group g does not hold it.
  HWY_ALIGN static constexpr auto kPicks = [] {
    std::array<std::array<std::array<std::uint8_t, 32>, 4>, 2> picks{};
    for (int h = 0; h < 2; ++h) {
      for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < 32; ++i) {
          const int n = kNatural[32 * h + i];
          picks[h][g][i] = group_of(n) == g ? std::uint8_t(byte_of(n)) : std::uint8_t(0x80);
        }
      }
    }
    return picks;
  }();

  HWY_INLINE void take(const std::int16_t* natural) {
    block = natural;
    const auto load = [&](int i) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(natural) + i);
    };
    // Narrowing with saturation keeps every coefficient that is not 0 so.
    const __m256i rows_0_3 = _mm256_packs_epi16(load(0), load(1));
    const __m256i rows_4_7 = _mm256_packs_epi16(load(2), load(3));
    // Most blocks of a desktop, and many of a photo at this quality, have a DC alone; those
    // need no reordering (the DC's bit, byte 0 here, is not read).
    const __m256i ac = _mm256_or_si256(
        _mm256_and_si256(rows_0_3, _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1, -1, -1, -1)),
        rows_4_7);
    if (_mm256_testz_si256(ac, ac)) {
      nonzero = 0;
      return;
    }
    const __m256i groups[4] = {_mm256_permute4x64_epi64(rows_0_3, 0x44),
                               _mm256_permute4x64_epi64(rows_0_3, 0xEE),
                               _mm256_permute4x64_epi64(rows_4_7, 0x44),
                               _mm256_permute4x64_epi64(rows_4_7, 0xEE)};
    std::uint64_t zero = 0;
    for (int h = 0; h < 2; ++h) {
      const auto pick = [&](int g) {
        return _mm256_shuffle_epi8(
            groups[g], _mm256_load_si256(reinterpret_cast<const __m256i*>(kPicks[h][g].data())));
      };
      const __m256i coded = _mm256_or_si256(_mm256_or_si256(pick(0), pick(1)),
                                            _mm256_or_si256(pick(2), pick(3)));
      zero |= std::uint64_t(std::uint32_t(
                  _mm256_movemask_epi8(_mm256_cmpeq_epi8(coded, _mm256_setzero_si256()))))
              << (32 * h);
    }
    nonzero = ~zero;
  }

  HWY_INLINE std::uint32_t index(int position) const {
    return size_index(block[kNatural[position]]);
  }
};

#else

// Moves a mask of coefficients from natural order to the coded one, a nibble at a time: entry
// [j][v] has the coded positions of the natural indices 4j + t for the bits t set in v.
constexpr std::array<std::array<std::uint64_t, 16>, 16> kCodedBits = [] {
  std::array<std::uint8_t, 64> position{};
  for (int p = 0; p < 64; ++p) {
    position[kNatural[p]] = std::uint8_t(p);
  }
  std::array<std::array<std::uint64_t, 16>, 16> table{};
  for (int j = 0; j < 16; ++j) {
    for (int v = 0; v < 16; ++v) {
      for (int t = 0; t < 4; ++t) {
        if ((v >> t & 1) != 0) {
          table[j][v] |= std::uint64_t(1) << position[4 * j + t];
        }
      }
    }
  }
  return table;
}();

// Narrower vectors cannot reorder the block cheaply: the mask is found in natural order and
// moved, and each coefficient read where it lies.
struct Coded {
  static constexpr bool kMaskedIndex = false;
  std::uint64_t nonzero;
  const std::int16_t* block;

  HWY_INLINE void take(const std::int16_t* natural) {
    block = natural;
    std::uint64_t mask = 0;
#if HWY_TARGET == HWY_SCALAR
    for (int i = 0; i < 64; ++i) {
      mask |= std::uint64_t(natural[i] != 0) << i;
    }
#else
    const hn::ScalableTag<std::int16_t> d;
    constexpr std::size_t kStep = hn::MaxLanes(d);
    std::uint8_t bytes[8] = {};
    for (std::size_t i = 0; i < 64; i += kStep) {
      hn::StoreMaskBits(d, hn::Ne(hn::LoadU(d, natural + i), hn::Zero(d)), bytes + i / 8);
    }
    for (int k = 0; k < 8; ++k) {
      mask |= std::uint64_t(bytes[k]) << (8 * k);
    }
#endif
    nonzero = mask & 1;
    // Most blocks of a desktop have a DC alone.
    if (mask > 1) {
      for (int j = 0; j < 16; ++j) {
        nonzero |= kCodedBits[j][mask >> (4 * j) & 15];
      }
    }
  }

  HWY_INLINE std::uint32_t index(int position) const {
    return size_index(block[kNatural[position]]);
  }
};

#endif

// The bit writer, in locals while a call runs: the low 64 - free bits of `bits` are code not
// yet written. Puts shift into it until it is full, then it is written whole.
struct Sink {
  std::uint64_t bits;
  int free;
  std::uint8_t* out;

  // A symbol's entry with the bits of the value its size announces.
  HWY_INLINE void put(const HuffmanEntry& entry, std::uint32_t value_bits) {
    const int length = int(entry.length);
    const std::uint64_t code = entry.bits | value_bits;
    if (HWY_LIKELY(length <= free)) {
      bits = (bits << length) | code;
      free -= length;
      return;
    }
    // The code's first bits fill the buffer; the rest start the next one, above them bits
    // that later puts shift out.
    const int left = length - free;
    write((bits << free) | (code >> left));
    bits = code;
    free = 64 - left;
  }

  HWY_INLINE void write(std::uint64_t word) {
    // Spelt out, these become one byte-swapped store.
    out[0] = std::uint8_t(word >> 56);
    out[1] = std::uint8_t(word >> 48);
    out[2] = std::uint8_t(word >> 40);
    out[3] = std::uint8_t(word >> 32);
    out[4] = std::uint8_t(word >> 24);
    out[5] = std::uint8_t(word >> 16);
    out[6] = std::uint8_t(word >> 8);
    out[7] = std::uint8_t(word);
    // A 0xFF byte takes a 0 after it so that it does not read as a marker.
    const std::uint64_t ff =
        ((word & 0x7F7F7F7F7F7F7F7Full) + 0x0101010101010101ull) & word & 0x8080808080808080ull;
    if (HWY_LIKELY(ff == 0)) {
      out += 8;
      return;
    }
    for (int shift = 56; shift >= 0; shift -= 8) {
      const auto byte = std::uint8_t(word >> shift);
      *out++ = byte;
      if (byte == 0xFF) {
        *out++ = 0;
      }
    }
  }
};

// The size category of a value and the bits that follow its symbol: the value itself when
// positive, else its one's complement, in `size` bits.
struct Magnitude {
  unsigned size;
  std::uint32_t bits;
};

// Of the value whose size index (size_index) is `index`, which kMasked says is below 4096
// already. The value's bits are taken by one instruction that drops all above them, so only
// the table's index needs the mask.
template <bool kMasked>
HWY_INLINE Magnitude magnitude_at(std::uint32_t index) {
  const unsigned size = kSizeOf[kMasked ? index : index & kSizeIndexMask];
  return {size, index & ((1u << size) - 1)};
}

std::uint8_t* EncodeBlocks(const std::int16_t* const* blocks, const std::uint8_t* components,
                           int count, const ComponentCodes* codes, EntropyState& state,
                           std::uint8_t* out) {
  Sink sink{state.bits, 64 - state.pending, out};
  std::array<std::int32_t, 3> last_dc = state.last_dc;
  constexpr int kEndOfBlock = 0x00;
  constexpr int kSixteenZeros = 0xF0;
  Coded coded;
  for (int b = 0; b < count; ++b) {
    const int c = components[b];
    const HuffmanCode& dc = *codes[c].dc;
    const HuffmanCode& ac = *codes[c].ac;
    const std::int16_t* block = blocks[b];
    if (block == nullptr) {
      sink.put(dc.entries[0], 0);
      sink.put(ac.entries[kEndOfBlock], 0);
      continue;
    }
    coded.take(block);
    const Magnitude diff = magnitude_at<false>(size_index(std::int32_t(block[0]) - last_dc[c]));
    last_dc[c] = block[0];
    sink.put(dc.entries[diff.size], diff.bits);
    // The AC coefficients that are not zero, in coded order. Clearing each lowest bit in turn
    // keeps the loop's own chain of dependencies one instruction long.
    std::uint64_t rest = coded.nonzero & ~std::uint64_t(1);
    int next = 1;  // the position after the last one coded
    while (rest != 0) {
      const int position = std::countr_zero(rest);
      rest &= rest - 1;
      int run = position - next;
      next = position + 1;
      for (; run >= 16; run -= 16) {
        sink.put(ac.entries[kSixteenZeros], 0);
      }
      const Magnitude value = magnitude_at<Coded::kMaskedIndex>(coded.index(position));
      sink.put(ac.entries[unsigned(run) << 4 | value.size], value.bits);
    }
    if (coded.nonzero >> 63 == 0) {
      sink.put(ac.entries[kEndOfBlock], 0);
    }
  }
  state.bits = sink.bits;
  state.pending = 64 - sink.free;
  state.last_dc = last_dc;
  return sink.out;
}

bool FasterThanLibrary() { return HWY_TARGET <= HWY_AVX2; }

}  // namespace HWY_NAMESPACE
}  // namespace zovan::screen::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zovan::screen::kernels {

HWY_EXPORT(EncodeBlocks);
HWY_EXPORT(FasterThanLibrary);

bool faster_than_library() { return HWY_DYNAMIC_DISPATCH(FasterThanLibrary)(); }

std::uint8_t* encode_blocks(const std::int16_t* const* blocks, const std::uint8_t* components,
                            int count, const ComponentCodes* codes, EntropyState& state,
                            std::uint8_t* out) {
  return HWY_DYNAMIC_DISPATCH(EncodeBlocks)(blocks, components, count, codes, state, out);
}

std::uint8_t* flush_bits(EntropyState& state, std::uint8_t* out) {
  // Ones fill the last byte.
  const int fill = (8 - state.pending % 8) % 8;
  const std::uint64_t bits = (state.bits << fill) | ((std::uint64_t(1) << fill) - 1);
  for (int shift = state.pending + fill - 8; shift >= 0; shift -= 8) {
    const auto byte = std::uint8_t(bits >> shift);
    *out++ = byte;
    if (byte == 0xFF) {
      *out++ = 0;
    }
  }
  state.bits = 0;
  state.pending = 0;
  return out;
}

HuffmanCode huffman_code(const std::uint8_t* bits, const std::uint8_t* symbols,
                         CoefficientKind kind) {
  const auto refuse = [](const std::string& why) {
    throw std::invalid_argument("unusable Huffman table: " + why);
  };
  HuffmanCode code;
  // Words of each length count up from the last word of the length before, doubled.
  std::uint32_t word = 0;
  int symbol = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < bits[length]; ++i, ++word, ++symbol) {
      if (symbol == 256) {
        refuse("more than 256 symbols");
      }
      if (word >= (std::uint32_t(1) << length)) {
        refuse("more words of " + std::to_string(length) + " bits than fit");
      }
      const int value_size = symbols[symbol] & 15;
      // Values of 8-bit samples' coefficients take at most 11 bits, which with a word of at
      // most 16 fits an entry.
      if (value_size > 11) {
        refuse("symbol " + std::to_string(symbols[symbol]) + " announces more than 11 bits");
      }
      HuffmanEntry& entry = code.entries[symbols[symbol]];
      if (entry.length != 0) {
        refuse("symbol " + std::to_string(symbols[symbol]) + " twice");
      }
      entry = {word << value_size, std::uint32_t(length + value_size)};
    }
    word <<= 1;
  }
  const auto require = [&](int s) {
    if (code.entries[s].length == 0) {
      refuse("no word for symbol " + std::to_string(s));
    }
  };
  if (kind == CoefficientKind::dc) {
    for (int size = 0; size <= 11; ++size) {
      require(size);
    }
  } else {
    require(0x00);
    require(0xF0);
    for (int run = 0; run < 16; ++run) {
      for (int size = 1; size <= 10; ++size) {
        require(run << 4 | size);
      }
    }
  }
  return code;
}

}  // namespace zovan::screen::kernels
#endif
