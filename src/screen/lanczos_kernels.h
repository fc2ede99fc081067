#pragma once

#include <cstddef>
#include <cstdint>

namespace zovan::screen::kernels {

// What the row kernels of the half-size resize share (split_kernels.h, horizontal_kernels.h,
// vertical_kernels.h). Each kernel is compiled for every SIMD target and picked at run time for
// this CPU. Weights are in the fixed point of lanczos_weights.h; sums are rounded and clamped to
// bytes exactly as Pillow does, so every kernel gives the same bytes on every target.

// A resampled row is three planes: red, green and blue samples (0..255 as 16-bit values, which
// the vertical pass loads without widening), each `stride` elements apart. Kernels may read and
// write up to row_overrun elements past a row's width, so buffers leave that room.
inline constexpr std::size_t row_overrun = 64;

// Whether halve_row and blend_pair_to_yuv420 take a window's 12 weights: symmetric, with a total
// that rounds every sample times it to the sample again, and split as 2^16 * high + low
// (high_part) into highs of 0, 1, -2, -4 and two that keep the highs' sum within 16 bits; the
// first two also within 16 bits of 1 and of 2^16. So are Pillow's 2:1 weights: 15473, 63150,
// -142601, -279497, 568350, 1872276 (highs 0, 1, -2, -4, 9, 29) and mirrored, 2^22 - 2 in all.
// A vector of one colour is then that colour with no arithmetic, and the sums take few
// instructions.
bool symmetric_kernels_take(const std::int32_t* weights);

// Whether a - 1 and b - 2^16 fit 16 bits, as the first pair of weights of those kernels must.
inline constexpr bool near_unit_pair_fits(std::int32_t a, std::int32_t b) {
  return a - 1 >= -32768 && a - 1 <= 32767 && b - 65536 >= -32768 && b - 65536 <= 32767;
}

// The parts of a weight split as w = 2^16 * high + low with low in [-2^15, 2^15).
inline constexpr std::int32_t high_part(std::int32_t w) { return (w + 32768) >> 16; }
inline constexpr std::int32_t low_part(std::int32_t w) { return w - 65536 * high_part(w); }

}  // namespace zovan::screen::kernels
