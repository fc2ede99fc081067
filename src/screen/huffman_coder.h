#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zovan::screen::kernels {

// Baseline sequential JPEG's Huffman coding of quantised 8x8 blocks, the bytes libjpeg writes
// for the same blocks and tables.

// One symbol's code as the coder writes it. The symbol's low nibble is the size of the value
// bits that follow its word, so `bits` is the word shifted left by that size, ready for the
// value to be ORed in, and `length` the word's length plus that size; 0 where the table has no
// word for the symbol. Apart, each is one load, where packed in one word they took two more
// instructions per symbol to take apart.
struct HuffmanEntry {
  std::uint32_t bits = 0;
  std::uint32_t length = 0;
};

// One table as the coder uses it, indexed by symbol.
struct HuffmanCode {
  std::array<HuffmanEntry, 256> entries{};
};

enum class CoefficientKind { dc, ac };

// The code of a table given as a DHT segment gives it: bits[1..16] are the counts of words of
// each length (bits[0] unused), symbols the values in the order of their words. Throws
// std::invalid_argument for a table that is not a prefix code, names a symbol twice or one
// announcing more than 11 bits, or lacks a symbol the coder may need (DC: sizes 0..11; AC: end
// of block, sixteen zeros, and runs 0..15 with sizes 1..10).
HuffmanCode huffman_code(const std::uint8_t* bits, const std::uint8_t* symbols,
                         CoefficientKind kind);

// The tables of one component.
struct ComponentCodes {
  const HuffmanCode* dc = nullptr;
  const HuffmanCode* ac = nullptr;
};

// What carries from block to block: the low `pending` bits of `bits` (up to 64) are not written
// yet, and each component's previous DC predicts its next one.
struct EntropyState {
  std::uint64_t bits = 0;
  int pending = 0;
  std::array<std::int32_t, 3> last_dc{};
};

// The most bytes one block's code can take, 0 stuffed after 0xFF bytes included.
inline constexpr std::size_t kMaxBlockBytes = 512;

// Appends the code of `count` blocks in turn: blocks[i] holds 64 quantised coefficients in
// natural order, of component components[i] (0..2). A null block is one made up past the
// image's edge: it repeats the component's previous DC and has no AC. `out` has room for
// count * kMaxBlockBytes. Returns the end of what was written. Compiled per SIMD target and
// picked at run time.
std::uint8_t* encode_blocks(const std::int16_t* const* blocks, const std::uint8_t* components,
                            int count, const ComponentCodes* codes, EntropyState& state,
                            std::uint8_t* out);

// Whether the SIMD target picked for this processor reorders a block with a few vector
// instructions (AVX2 and AVX-512), which makes encode_blocks faster than libjpeg-turbo's coder;
// narrower ones move the mask a nibble at a time, and are slower.
bool faster_than_library();

// Writes the pending bits padded with ones to a whole byte (at most 16 bytes).
std::uint8_t* flush_bits(EntropyState& state, std::uint8_t* out);

}  // namespace zovan::screen::kernels
