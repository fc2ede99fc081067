#include "screen/half_size_lanczos.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace zovan::screen {
namespace {

TEST(HalfSizeLanczos, RefusesImagesWithNothingLeftAtHalfSize) {
  HalfSizeLanczos resizer;
  const std::vector<std::uint8_t> pixels(4 * 600);
  EXPECT_THROW(resizer.resize(pixels, 1, 600), std::runtime_error);
  EXPECT_THROW(resizer.resize(pixels, 600, 1), std::runtime_error);
  EXPECT_THROW(resizer.resize(pixels, 1, 1), std::runtime_error);
  EXPECT_THROW(resizer.resize(pixels, 0, 0), std::runtime_error);
}

TEST(HalfSizeLanczos, RefusesAPixelBufferShorterThanItsSize) {
  HalfSizeLanczos resizer;
  const std::vector<std::uint8_t> pixels(4 * 100 * 100 - 1);
  EXPECT_THROW(resizer.resize(pixels, 100, 100), std::runtime_error);
}

}  // namespace
}  // namespace zovan::screen
