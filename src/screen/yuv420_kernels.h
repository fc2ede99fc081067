#pragma once

#include <cstddef>
#include <cstdint>

namespace zovan::screen::kernels {

// Two rows of planar RGB (red, green, blue planes `plane_stride` bytes apart, each readable to
// an even width plus a vector) to two rows of JFIF luma and one row of each chroma, whose
// samples are those of the 2x2 averages. For an odd width the caller repeats the last pixel
// once past the end, so the last chroma sample is that column's own colour (the repeat's luma
// is written too, past the last sample). Compiled per SIMD target, picked at run time; may write
// up to a vector past the end.
void rgb_rows_to_yuv420(const std::uint8_t* top, const std::uint8_t* bottom,
                        std::size_t plane_stride, int width, std::uint8_t* luma_top,
                        std::uint8_t* luma_bottom, std::uint8_t* cb, std::uint8_t* cr);

}  // namespace zovan::screen::kernels
