#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/lanczos_kernels.h"

namespace zovan::screen::kernels {

// The vertical pass: resampled rows (lanczos_kernels.h) to output rows of bytes.

// One output row as three planes of bytes (red, green, blue) `plane_stride` apart: `rows[t]`
// (t < count) are the resampled input rows, weighted by weights[t]. Reads and may write up to
// row_overrun elements past `width` in each plane.
void blend_row(const std::int16_t* const* rows, std::size_t stride, int count,
               const std::int32_t* weights, int width, std::uint8_t* planes,
               std::size_t plane_stride);

// Output rows y and y + 1 where both have the full window of 12 inputs with the same `weights`,
// which symmetric_kernels_take: rows[0..11] are y's inputs and rows[2..13] those of y + 1. The
// two rows go straight to JFIF luma and chroma, as rgb_rows_to_yuv420 converts them, over the
// width rounded up to even (for an odd width the caller repeats each input row's last sample
// once past the end). May write up to a vector past the end of each output row.
void blend_pair_to_yuv420(const std::int16_t* const* rows, std::size_t stride,
                          const std::int32_t* weights, int width, std::uint8_t* luma_top,
                          std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr);

}  // namespace zovan::screen::kernels
