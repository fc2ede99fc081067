#include "screen/half_size_lanczos.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include "screen/lanczos_kernels.h"
#include "screen/split_kernels.h"
#include "screen/yuv420_kernels.h"

#include "half_size_rgb.h"
#include "synthetic_frames.h"

namespace zovan::screen {
namespace {

TEST(HalfSizeLanczos, RefusesImagesWithNothingLeftAtHalfSize) {
  HalfSizeLanczos resizer;
  const std::vector<std::uint8_t> pixels(4 * 600);
  EXPECT_THROW(resizer.resize_to_yuv420(pixels, 1, 600), std::runtime_error);
  EXPECT_THROW(resizer.resize_to_yuv420(pixels, 600, 1), std::runtime_error);
  EXPECT_THROW(resizer.resize_to_yuv420(pixels, 1, 1), std::runtime_error);
  EXPECT_THROW(resizer.resize_to_yuv420(pixels, 0, 0), std::runtime_error);
}

TEST(HalfSizeLanczos, RefusesAPixelBufferShorterThanItsSize) {
  HalfSizeLanczos resizer;
  const std::vector<std::uint8_t> pixels(4 * 100 * 100 - 1);
  EXPECT_THROW(resizer.resize_to_yuv420(pixels, 100, 100), std::runtime_error);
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
  // The JPEG path pairs rows (blend_pair_to_yuv420), which the RGB compared with Pillow never
  // does; lossy JPEG would hide a few levels of error there, this does not.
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

TEST(HalfSizeLanczos, OneColourAreasGiveWhatTheFullArithmeticGives) {
  // Areas of one colour skip the arithmetic. A bright square in a dark frame, its edges just
  // inside and just outside what a block of outputs reads, across and down (the first and last
  // of its inputs, and one either side), must come out as the scalar code, which never skips.
  // The outermost taps weigh so little that only an edge of full contrast shows through them.
  constexpr int frame_width = 256, frame_height = 64, side = 8;
  struct Edge {
    int at;
    bool leading;  // the square starts at `at`, else ends there
  };
  std::vector<Edge> columns, rows;
  for (const bool leading : {true, false}) {
    for (const int at : {57, 58, 59, 60, 131, 132, 133, 134}) {
      columns.push_back({at, leading});
    }
    for (const int at : {13, 14, 15, 16, 27, 28, 29, 30}) {
      rows.push_back({at, leading});
    }
  }
  const auto start = [](Edge e) { return e.leading ? e.at : e.at - side + 1; };
  std::vector<std::vector<std::uint8_t>> frames, expected;
  hwy::SetSupportedTargetsForTest(HWY_SCALAR);
  for (const Edge column : columns) {
    for (const Edge row : rows) {
      std::vector<std::uint8_t> frame(std::size_t(frame_width) * frame_height * 4);
      for (std::size_t i = 0; i < frame.size(); i += 4) {
        frame[i + 3] = std::uint8_t(i * 7);  // the unused byte must not matter
      }
      for (int y = start(row); y < start(row) + side; ++y) {
        std::fill_n(frame.begin() + (std::size_t(y) * frame_width + start(column)) * 4, 4 * side,
                    std::uint8_t(255));
      }
      frames.push_back(frame);
      expected.push_back(
          significant_bytes(HalfSizeLanczos().resize_to_yuv420(frame, frame_width, frame_height)));
    }
  }
  hwy::SetSupportedTargetsForTest(0);
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    HalfSizeLanczos resizer;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(significant_bytes(resizer.resize_to_yuv420(frames[i], frame_width, frame_height)),
                expected[i])
          << hwy::TargetName(target) << ": square edges at column " << columns[i / rows.size()].at
          << ", row " << rows[i % rows.size()].at;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(HalfSizeLanczos, SplitEvenOddSaysWhetherARowHasBlocksOfOneColour) {
  // The resize stops looking for such blocks after a row that has none, so a split_even_odd that
  // never reported one would cost a desktop its shortcut without changing a byte.
  constexpr int row_width = 512;
  const std::size_t stride = row_width / 2 + kernels::row_overrun;
  const auto noise = test::synthetic_frame(test::FrameKind::noise, row_width, 1);
  std::vector<std::uint8_t> run_of_one = noise;
  std::fill(run_of_one.begin() + 4 * 128, run_of_one.begin() + 4 * 256, std::uint8_t(90));
  struct Row {
    const char* name;
    const std::vector<std::uint8_t>& bgra;
    bool flat;
  };
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    if (target == HWY_SCALAR) {
      continue;  // looks for no such blocks
    }
    hwy::SetSupportedTargetsForTest(target);
    for (const Row& row :
         {Row{"noise", noise, false}, Row{"a run of one colour", run_of_one, true}}) {
      std::vector<std::int16_t> looked(6 * stride), plain(6 * stride);
      std::vector<std::uint32_t> blocks(row_width / kernels::min_flat_block + 3);
      EXPECT_EQ(kernels::split_even_odd(row.bgra.data(), row_width, looked.data(), stride,
                                        blocks.data() + 1),
                row.flat)
          << hwy::TargetName(target) << ": " << row.name;
      EXPECT_FALSE(
          kernels::split_even_odd(row.bgra.data(), row_width, plain.data(), stride, nullptr));
      EXPECT_EQ(looked, plain) << hwy::TargetName(target) << ": " << row.name;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(HalfSizeLanczos, YcbcrPlanesAreTheColourConversionOfTheRgbResize) {
  // The JPEG path blends most pairs of rows and converts them in one step; HalfSizeRgb (which
  // the Pillow comparison checks) blends row by row. The planes must be what rgb_rows_to_yuv420
  // makes of its rows, for every target, odd sizes included.
  struct Size {
    int width, height;
  };
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (const auto [width, height] : {Size{640, 480}, Size{1366, 770}, Size{202, 151}}) {
      const auto frame = test::synthetic_frame(test::FrameKind::desktop, width, height, 3);
      HalfSizeLanczos resizer;
      const test::RgbImage rgb = test::HalfSizeRgb().resize(frame, width, height);
      Yuv420Image expected = resizer.resize_to_yuv420(frame, width, height);
      for (auto* plane : {&expected.luma, &expected.cb, &expected.cr}) {
        std::fill(plane->begin(), plane->end(), 0);
      }
      // Each pair of RGB rows as planes, the last column and an odd last row repeated.
      const int even_width = (rgb.width + 1) / 2 * 2;
      const std::size_t stride = std::size_t(even_width) + 64;
      std::vector<std::uint8_t> planes(2 * 3 * stride);
      for (int top = 0; top < rgb.height; top += 2) {
        for (int row = 0; row < 2; ++row) {
          const int y = std::min(top + row, rgb.height - 1);
          for (int x = 0; x < even_width; ++x) {
            const int from = std::min(x, rgb.width - 1);
            for (int c = 0; c < 3; ++c) {
              planes[(3 * row + c) * stride + x] =
                  rgb.pixels[(std::size_t(y) * rgb.width + from) * 3 + c];
            }
          }
        }
        std::uint8_t* luma = expected.luma.data() + std::size_t(top) * expected.luma_stride;
        const std::size_t chroma = std::size_t(top / 2) * expected.chroma_stride;
        kernels::rgb_rows_to_yuv420(planes.data(), planes.data() + 3 * stride, stride, rgb.width,
                                    luma, luma + expected.luma_stride, expected.cb.data() + chroma,
                                    expected.cr.data() + chroma);
      }
      const auto actual = significant_bytes(resizer.resize_to_yuv420(frame, width, height));
      const auto wanted = significant_bytes(expected);
      ASSERT_EQ(actual.size(), wanted.size());
      const auto at = std::mismatch(actual.begin(), actual.end(), wanted.begin()).first;
      EXPECT_TRUE(at == actual.end())
          << hwy::TargetName(target) << " " << width << "x" << height
          << ": first difference at byte " << at - actual.begin() << " of luma, cb, cr in turn";
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

}  // namespace
}  // namespace zovan::screen
