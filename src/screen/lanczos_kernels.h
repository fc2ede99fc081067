#pragma once

#include <cstddef>
#include <cstdint>

namespace zovan::screen::kernels {

// The row kernels of the half-size resize, each compiled for every SIMD target and picked at run
// time for this CPU. Weights are in the fixed point of lanczos_weights.h; sums are rounded and
// clamped to bytes exactly as Pillow does, so every kernel gives the same bytes on every target.

// Planes of one horizontally resampled row: red, green and blue samples (0..255 as 16-bit
// values, which the vertical pass loads without widening), each `stride` elements apart. Kernels
// may read and write up to kOverrun elements past a row's width, so buffers leave that room.
inline constexpr std::size_t kOverrun = 64;

// A block of the split that is not all of one colour.
inline constexpr std::uint32_t kNotFlat = 0xFFFFFFFF;
// The colour bits of a BGRA pixel read as a little-endian word: red << 16 | green << 8 | blue.
inline constexpr std::uint32_t kFlatColourMask = 0x00FFFFFF;

// Splits BGRA row `bgra` (`width` pixels, even) into even and odd samples of each colour as 16-bit
// values: split[c * lane_stride + m] and split[(3 + c) * lane_stride + m] hold colour c (0 red,
// 1 green, 2 blue) of pixels 2m and 2m + 1. lane_stride >= width / 2 + kOverrun.
// Unless flat_blocks is null, also says which blocks of pixels are of one colour, for
// halve_row_symmetric: flat_blocks[b] is the colour bits of block b's pixels where they are all
// alike, else kNotFlat, for blocks b from -1 to width / kMinFlatBlock + 1 at most (-1 and the
// last two always kNotFlat). The block size is the target's and means nothing outside these two
// kernels. Returns whether any block is of one colour (false where it did not look).
inline constexpr int kMinFlatBlock = 16;
bool split_even_odd(const std::uint8_t* bgra, int width, std::int16_t* split,
                    std::size_t lane_stride, std::uint32_t* flat_blocks);

// Whether halve_row_symmetric and blend_pair_to_yuv420 take a window's 12 weights: symmetric,
// with a total that rounds every sample times it to the sample again, and split as 2^16 * high +
// low (high_part) into highs of 0, 1, -2, -4 and two that keep the highs' sum within 16 bits;
// the first two also within 16 bits of 1 and of 2^16. So are Pillow's 2:1 weights: 15473,
// 63150, -142601, -279497, 568350, 1872276 (highs 0, 1, -2, -4, 9, 29) and mirrored, 2^22 - 2 in
// all. A vector of one colour is then that colour with no arithmetic, and the sums take few
// instructions: on AVX-512 the first pair takes one multiply-add where the others take two, and
// elsewhere the highs are summed in 16 bits.
bool symmetric_kernels_take(const std::int32_t* weights);

// Whether a - 1 and b - 2^16 fit 16 bits, as the first pair of weights of those kernels must.
inline constexpr bool near_unit_pair_fits(std::int32_t a, std::int32_t b) {
  return a - 1 >= -32768 && a - 1 <= 32767 && b - 65536 >= -32768 && b - 65536 <= 32767;
}

// The parts of a weight split as w = 2^16 * high + low with low in [-2^15, 2^15).
inline constexpr std::int32_t high_part(std::int32_t w) { return (w + 32768) >> 16; }
inline constexpr std::int32_t low_part(std::int32_t w) { return w - 65536 * high_part(w); }

// Outputs [begin, end) of the exact 2:1 horizontal pass from split samples and blocks
// (split_even_odd), all with the 12 weights `weights` centred on input 2x + 1/2, which
// symmetric_kernels_take. Reads split samples from 3 before `begin`; `begin` is a multiple of
// 64. Null flat_blocks (the split did not look for them) takes every vector the long way. May
// write up to kOverrun elements past `end` in each plane. Prefetches `prefetch_bytes` from
// `prefetch` (or nothing when null) along the way.
void halve_row_symmetric(const std::int16_t* split, std::size_t lane_stride,
                         const std::uint32_t* flat_blocks, const std::int32_t* weights, int begin,
                         int end, std::int16_t* planes, std::size_t stride,
                         const std::uint8_t* prefetch, std::size_t prefetch_bytes);

// Output pixels [begin, end) of a horizontal pass with any weights, straight from BGRA. Fastest
// where count[x] is a multiple of 4; reads up to 3 weights past the last output's `taps`.
void resample_row_any(const std::uint8_t* bgra, const int* first, const int* count,
                      const std::int32_t* weights, int taps, int begin, int end,
                      std::int16_t* planes, std::size_t stride);

// The outputs at one edge of a row whose windows all lie in the kEdgeWindow pixels from `window`:
// output i (of `outputs`) weighs the window's bytes by spread[i * kEdgeWindow * 4 ...], each
// pixel's weight repeated for its four bytes, and goes to planes[c * stride + i]. The window's
// samples are read once for all of them, where resample_row_any reads them per output.
inline constexpr int kEdgeWindow = 12;
void resample_edge(const std::uint8_t* window, const std::int32_t* spread, int outputs,
                   std::int16_t* planes, std::size_t stride);

// One output row of the vertical pass into packed RGB: `rows[t]` (t < count) are the planes of
// the resampled input rows, weighted by weights[t]. Reads up to kOverrun elements past `width`.
void blend_rows_to_rgb(const std::int16_t* const* rows, std::size_t stride, int count,
                       const std::int32_t* weights, int width, std::uint8_t* rgb);

// The same row as three planes of bytes (red, green, blue) `plane_stride` apart. May write up to
// kOverrun bytes past `width` in each plane.
void blend_rows_to_planes(const std::int16_t* const* rows, std::size_t stride, int count,
                          const std::int32_t* weights, int width, std::uint8_t* planes,
                          std::size_t plane_stride);

// Output rows y and y + 1 of the vertical pass where both have the full window of 12 inputs with
// the same `weights`, which symmetric_kernels_take: rows[0..11] are y's inputs and rows[2..13]
// those of y + 1. The two rows go straight to JFIF luma and chroma, as rgb_rows_to_yuv420
// converts them, over the width rounded up to even (for an odd width the caller repeats each
// input row's last sample once past the end). May write up to a vector past the end of each
// output row.
void blend_pair_to_yuv420(const std::int16_t* const* rows, std::size_t stride,
                          const std::int32_t* weights, int width, std::uint8_t* luma_top,
                          std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr);

}  // namespace zovan::screen::kernels
