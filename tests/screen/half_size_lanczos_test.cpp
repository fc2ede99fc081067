#include "screen/half_size_lanczos.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include "synthetic_frames.h"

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

// The planes TurboJPEG reads, rows by columns, as far as it reads them: the luma plane to an
// even width and height.
std::vector<std::uint8_t> significant_bytes(const Yuv420Image& yuv) {
  std::vector<std::uint8_t> bytes;
  const int chroma_width = (yuv.width + 1) / 2;
  const int chroma_rows = (yuv.height + 1) / 2;
  for (int y = 0; y < 2 * chroma_rows; ++y) {
    const auto* row = yuv.luma.data() + std::size_t(y) * yuv.luma_stride;
    bytes.insert(bytes.end(), row, row + 2 * chroma_width);
  }
  for (const auto* plane : {&yuv.cb, &yuv.cr}) {
    for (int y = 0; y < chroma_rows; ++y) {
      const auto* row = plane->data() + std::size_t(y) * yuv.chroma_stride;
      bytes.insert(bytes.end(), row, row + chroma_width);
    }
  }
  return bytes;
}

TEST(HalfSizeLanczos, EverySimdTargetGivesTheScalarCodesYcbcrPlanes) {
  // The JPEG path blends rows into planes and converts them, apart from the packed RGB that is
  // compared with Pillow; lossy JPEG would hide a few levels of error there, this does not.
  struct Case {
    test::FrameKind kind;
    int width, height;
  };
  const Case cases[] = {{test::FrameKind::desktop, 1366, 768},
                        {test::FrameKind::noise, 200, 150},
                        {test::FrameKind::noise, 101, 77},
                        {test::FrameKind::photo, 66, 50},
                        {test::FrameKind::noise, 18, 7}};
  std::vector<std::vector<std::uint8_t>> frames, expected;
  hwy::SetSupportedTargetsForTest(HWY_SCALAR);
  for (const auto& c : cases) {
    frames.push_back(test::synthetic_frame(c.kind, c.width, c.height, 7));
    expected.push_back(
        significant_bytes(HalfSizeLanczos().resize_to_yuv420(frames.back(), c.width, c.height)));
  }
  hwy::SetSupportedTargetsForTest(0);  // else the list below holds the scalar target alone
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    HalfSizeLanczos resizer;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      const auto actual = significant_bytes(resizer.resize_to_yuv420(frames[i], c.width, c.height));
      ASSERT_EQ(actual.size(), expected[i].size());
      const auto at = std::mismatch(actual.begin(), actual.end(), expected[i].begin()).first;
      EXPECT_TRUE(at == actual.end())
          << hwy::TargetName(target) << " " << c.width << "x" << c.height
          << ": first difference at byte " << at - actual.begin() << " of luma, cb, cr in turn";
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

}  // namespace
}  // namespace zovan::screen
