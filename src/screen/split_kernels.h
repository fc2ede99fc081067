#pragma once

#include <cstddef>
#include <cstdint>

namespace zovan::screen::kernels {

// A block of split_even_odd that is not all of one colour.
inline constexpr std::uint32_t not_flat = 0xFFFFFFFF;
// The colour bits of a BGRA pixel read as a little-endian word: red << 16 | green << 8 | blue.
inline constexpr std::uint32_t flat_colour_mask = 0x00FFFFFF;
// The smallest block size of any target, for sizing flat_blocks.
inline constexpr int min_flat_block = 16;

// Splits BGRA row `bgra` (`width` pixels, even) into even and odd samples of each colour as 16-bit
// values: split[c * lane_stride + m] and split[(3 + c) * lane_stride + m] hold colour c (0 red,
// 1 green, 2 blue) of pixels 2m and 2m + 1. lane_stride >= width / 2 + row_overrun.
// Unless flat_blocks is null, also says which blocks of pixels are of one colour, for halve_row:
// flat_blocks[b] is the colour bits of block b's pixels where they are all alike, else not_flat,
// for blocks b from -1 to width / min_flat_block + 1 at most (-1 and the last two always
// not_flat). The block size is the target's and means nothing outside these two kernels.
// Returns whether any block is of one colour (false where it did not look).
bool split_even_odd(const std::uint8_t* bgra, int width, std::int16_t* split,
                    std::size_t lane_stride, std::uint32_t* flat_blocks);

}  // namespace zovan::screen::kernels
