#pragma once

#include <cstdint>
#include <vector>

namespace zovan::screen {

// JFIF (full-range) YCbCr with both chroma planes at half width and height, rounded up. The
// luma plane has an even number of rows (an odd last row repeated, as its chroma is made from
// that row alone).
struct Yuv420Image {
  int width = 0;
  int height = 0;
  int luma_stride = 0;
  int chroma_stride = 0;
  std::vector<std::uint8_t> luma;
  std::vector<std::uint8_t> cb;
  std::vector<std::uint8_t> cr;
};

}  // namespace zovan::screen
