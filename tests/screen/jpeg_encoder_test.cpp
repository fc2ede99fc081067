#include "screen/jpeg_encoder.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <turbojpeg.h>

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
                                    &out, &size, kFrameJpegQuality, TJFLAG_ACCURATEDCT),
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
constexpr Size kSizes[] = {{1024, 512}, {1920, 1080}, {400, 300}, {1366, 768},
                           {683, 385},  {36, 70},     {3, 3}};

TEST(JpegEncoder, GivesTurboJpegsBytesForTheSamePlanes) {
  HalfSizeLanczos resizer;
  JpegEncoder jpeg;
  FrameEncoder frames;
  for (const auto [width, height] : kSizes) {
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
