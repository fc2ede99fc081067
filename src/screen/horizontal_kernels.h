#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/lanczos_kernels.h"

namespace zovan::screen::kernels {

// The horizontal pass: one BGRA row to the planes of a resampled row (lanczos_kernels.h).

// Outputs [begin, end) of the 2:1 pass from the samples and blocks of split_even_odd, all with
// the 12 weights `weights` centred on input 2x + 1/2, which symmetric_kernels_take. Reads split
// samples from 3 before `begin`; `begin` is a multiple of 64. Null flat_blocks (split_even_odd did
// not look for them) takes every vector the long way. May write up to row_overrun elements past
// `end` in each plane. Prefetches `prefetch_bytes` from `prefetch` (or nothing when null) to L2
// along the way.
void halve_row(const std::int16_t* split, std::size_t lane_stride, const std::uint32_t* flat_blocks,
               const std::int32_t* weights, int begin, int end, std::int16_t* planes,
               std::size_t stride, const std::uint8_t* prefetch, std::size_t prefetch_bytes);

// Outputs [begin, end) with any weights, straight from BGRA: output x weighs count[x] pixels
// from first[x] by weights[x * taps ...]. Fastest where count[x] is a multiple of 4; reads up to
// 3 weights past the last output's `taps`.
void resample_any(const std::uint8_t* bgra, const int* first, const int* count,
                  const std::int32_t* weights, int taps, int begin, int end, std::int16_t* planes,
                  std::size_t stride);

// The outputs at one edge of a row whose windows all lie in the edge_window pixels from
// `window`: output i (of `outputs`) weighs the window's bytes by spread[i * edge_window * 4 ...],
// each pixel's weight repeated for its four bytes, and goes to planes[c * stride + i]. The
// window's samples are read once for all of them, where resample_any reads them per output.
inline constexpr int edge_window = 12;
void resample_edge(const std::uint8_t* window, const std::int32_t* spread, int outputs,
                   std::int16_t* planes, std::size_t stride);

}  // namespace zovan::screen::kernels
