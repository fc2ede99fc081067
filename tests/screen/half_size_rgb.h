#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "screen/half_size_plan.h"
#include "screen/row_ring.h"

namespace zovan::test {

// Packed 8-bit RGB, rows top to bottom, width * 3 bytes each with no gap.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The half-size resize's pixels before colour conversion, in the layout Pillow gives, for
// comparing with it: the same plan, row ring and vertical kernel as the frame path's rows that
// are not paired. One instance per thread.
class HalfSizeRgb {
 public:
  // As HalfSizeLanczos::resize_to_yuv420, with the same failures; valid until the next call.
  const RgbImage& resize(std::span<const std::uint8_t> bgra, int width, int height);

 private:
  std::shared_ptr<const screen::HalfSizePlan> plan_;
  screen::RowRing ring_;
  std::vector<std::uint8_t> planes_;
  RgbImage rgb_;
};

}  // namespace zovan::test
