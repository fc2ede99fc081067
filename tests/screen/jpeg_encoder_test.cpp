#include "screen/jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <turbojpeg.h>

#include "screen/dct_kernels.h"
#include "screen/frame_encoder.h"
#include "screen/half_size_lanczos.h"

#include "base64_bytes.h"
#include "synthetic_frames.h"

namespace zovan::screen {
namespace {

// The same planes through TurboJPEG's own planar entry point, whose settings at quality 35 with
// the accurate transform are the ones the encoder means to have, and which pads partial blocks
// by repeating the edge.
std::vector<std::uint8_t> turbojpeg_of(const Yuv420Image& image) {
  tjhandle handle = tjInitCompress();
  const unsigned char* planes[3] = {image.luma.data(), image.cb.data(), image.cr.data()};
  const int strides[3] = {image.luma_stride, image.chroma_stride, image.chroma_stride};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompressFromYUVPlanes(handle, planes, image.width, strides, image.height, TJSAMP_420,
                                    &out, &size, frame_jpeg_quality, TJFLAG_ACCURATEDCT),
            0)
      << tjGetErrorStr2(handle);
  std::vector<std::uint8_t> bytes(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

struct Size {
  int width, height;
};

// Sizes whose half fills whole 16x16 blocks, leaves a partial band at the bottom, leaves partial
// blocks at the right (of the chroma planes alone, or odd widths too), or is a single pixel.
constexpr Size sizes[] = {{1024, 512}, {1920, 1080}, {400, 300}, {1366, 768},
                           {683, 385},  {36, 70},     {3, 3}};

TEST(JpegEncoder, GivesTurboJpegsBytesForTheSamePlanes) {
  HalfSizeLanczos resizer;
  JpegEncoder jpeg;
  FrameEncoder frames;
  for (const auto [width, height] : sizes) {
    const auto bgra = test::synthetic_frame(test::FrameKind::desktop, width, height);
    const Yuv420Image& half = resizer.resize_to_yuv420(bgra, width, height);
    const std::vector<std::uint8_t> expected = turbojpeg_of(half);
    const std::span<const std::uint8_t> ours = jpeg.encode(half);
    EXPECT_EQ(std::vector<std::uint8_t>(ours.begin(), ours.end()), expected)
        << width << "x" << height << ": planes encoded at once";
    // The frame encoder hands each band over while the resize is still making the next.
    EXPECT_EQ(test::from_base64(frames.encode({width, height, bgra})), expected)
        << width << "x" << height << ": bands encoded as they are made";
  }
}

// Blocks of every value in every plane, through both quantisation tables, beside blocks that
// differ in one sample, in either order within an MCU.
Yuv420Image blocks_of_one_value() {
  constexpr int side = 256;  // 16x16 MCUs, one per value
  Yuv420Image image{side, side, side, side / 2};
  image.luma.resize(std::size_t(side) * side);
  image.cb.resize(std::size_t(side / 2) * (side / 2));
  image.cr.resize(image.cb.size());
  const auto value_at = [](int mcu_x, int mcu_y) { return mcu_y * 16 + mcu_x; };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int v = value_at(x / 16, y / 16);
      // In odd MCUs the right blocks differ in one sample, in even ones the left blocks.
      const bool marked = (x / 8) % 2 == v % 2 && x % 8 == 3 && y % 8 == 5;
      image.luma[std::size_t(y) * side + x] = std::uint8_t(marked ? v ^ 1 : v);
    }
  }
  for (int y = 0; y < side / 2; ++y) {
    for (int x = 0; x < side / 2; ++x) {
      const int v = value_at(x / 8, y / 8);
      const std::size_t i = std::size_t(y) * (side / 2) + x;
      image.cb[i] = std::uint8_t(255 - v);
      image.cr[i] = std::uint8_t(v % 3 == 0 && x % 8 == 7 && y % 8 == 0 ? v ^ 2 : v);
    }
  }
  return image;
}

// Planes of noise, which give coefficients of every size.
Yuv420Image noise_planes(int width, int height) {
  const int chroma_width = (width + 1) / 2;
  const int chroma_rows = (height + 1) / 2;
  Yuv420Image noise{width, height, width, chroma_width};
  const auto plane = [](int w, int h, int seed) {
    std::vector<std::uint8_t> bgra = test::synthetic_frame(test::FrameKind::noise, w, h, seed);
    bgra.resize(std::size_t(w) * h);
    return bgra;
  };
  noise.luma = plane(width, height, 1);
  noise.cb = plane(chroma_width, chroma_rows, 2);
  noise.cr = plane(chroma_width, chroma_rows, 3);
  return noise;
}

TEST(JpegEncoder, GivesTurboJpegsBytesOnEverySimdTarget) {
  // The transform takes as many blocks a step as the target's vectors hold. Widths leave every
  // remainder of such a step, and whole blocks or made-up ones at the right and bottom edges.
  HalfSizeLanczos resizer;
  const Yuv420Image photo =
      resizer.resize_to_yuv420(test::synthetic_frame(test::FrameKind::photo, 1366, 768), 1366, 768);
  const Yuv420Image desktop =
      resizer.resize_to_yuv420(test::synthetic_frame(test::FrameKind::desktop, 683, 385), 683, 385);
  const struct {
    const char* name;
    Yuv420Image image;
  } cases[] = {{"blocks of one value", blocks_of_one_value()},
               {"noise 328x248", noise_planes(328, 248)},
               {"noise 200x136", noise_planes(200, 136)},
               {"noise 56x8", noise_planes(56, 8)},
               {"photo 683x384", photo},
               {"desktop 341x192", desktop}};
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    JpegEncoder jpeg;
    for (const auto& c : cases) {
      const std::span<const std::uint8_t> bytes = jpeg.encode(c.image);
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), turbojpeg_of(c.image))
          << hwy::TargetName(target) << ", " << c.name;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(QuantDivisors, DivideEveryCoefficientAsRoundedDivisionDoes) {
  // The transform's output is 8 times the coefficient; quantising it is |x| / (8 q) rounded half
  // up, with x's sign. Every step baseline allows, every magnitude a 16-bit coefficient has.
  std::array<std::uint16_t, 64> steps{};
  for (int first = 1; first <= 255; first += 64) {
    for (int i = 0; i < 64; ++i) {
      steps[i] = std::uint16_t(std::min(255, first + i));
    }
    const kernels::QuantDivisors d = kernels::quant_divisors(steps.data());
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t q = steps[i];
      for (std::uint32_t x = 0; x <= 32768; ++x) {
        const std::uint32_t n = (x + d.rounding[i] + 1) >> 1;
        const std::uint32_t ours = (((n * d.reciprocal[i]) >> 16) * d.scale[i]) >> 16;
        ASSERT_EQ(ours, (x + 4 * q) / (8 * q)) << "step " << q << ", |x| " << x;
      }
    }
  }
  steps.fill(0);
  EXPECT_THROW(kernels::quant_divisors(steps.data()), std::invalid_argument);
}

TEST(JpegEncoder, RecoversFromAFrameLeftUnfinishedOrFinishedEarly) {
  HalfSizeLanczos resizer;
  const auto bgra = test::synthetic_frame(test::FrameKind::photo, 683, 385);
  const Yuv420Image& half = resizer.resize_to_yuv420(bgra, 683, 385);
  const std::vector<std::uint8_t> expected = turbojpeg_of(half);
  JpegEncoder jpeg;

  jpeg.start(half);
  jpeg.rows_ready(half, 40);
  EXPECT_THROW(
      {
        try {
          jpeg.finish();
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("JPEG encoding failed: "), std::string::npos);
          throw;
        }
      },
      std::runtime_error);
  std::span<const std::uint8_t> bytes = jpeg.encode(half);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected) << "after a failure";

  jpeg.start(half);
  jpeg.rows_ready(half, 100);
  bytes = jpeg.encode(half);  // starts afresh, dropping the open frame
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected)
      << "after an unfinished frame";
}

TEST(JpegEncoder, GrowsItsBufferForFramesLargerThanExpected) {
  // Noise is the worst case for a JPEG: planes of it take far more than the buffer starts with.
  Yuv420Image noise{320, 240, 320, 160};
  noise.luma = test::synthetic_frame(test::FrameKind::noise, 320, 60);
  noise.cb = test::synthetic_frame(test::FrameKind::noise, 160, 30, 2);
  noise.cr = test::synthetic_frame(test::FrameKind::noise, 160, 30, 3);
  JpegEncoder jpeg;
  const std::span<const std::uint8_t> bytes = jpeg.encode(noise);
  EXPECT_GT(bytes.size(), std::size_t(noise.width) * noise.height / 2);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), turbojpeg_of(noise));
}

}  // namespace
}  // namespace zovan::screen
