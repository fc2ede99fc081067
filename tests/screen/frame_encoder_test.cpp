#include "screen/frame_encoder.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <turbojpeg.h>

#include "base64_bytes.h"
#include "half_size_rgb.h"
#include "synthetic_frames.h"

namespace zovan::screen {
namespace {

// What the markers of a JPEG stream say about its frame.
struct JpegLayout {
  bool jfif = false;
  int frame_markers = 0;  // SOF0..SOF15 seen
  bool baseline = false;  // the frame marker is SOF0
  int components = 0;
  std::vector<int> sampling;  // per component, 0xHV
};

JpegLayout read_layout(const std::vector<std::uint8_t>& jpeg) {
  JpegLayout layout;
  EXPECT_TRUE(jpeg.size() > 4 && jpeg[0] == 0xFF && jpeg[1] == 0xD8) << "no start of image";
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const int marker = jpeg[at + 1];
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    const std::uint8_t* body = &jpeg[at + 4];
    if (marker == 0xE0 && length >= 7) {
      layout.jfif = std::string(reinterpret_cast<const char*>(body), 5) == std::string("JFIF\0", 5);
    }
    // SOF markers are C0..CF except DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      ++layout.frame_markers;
      layout.baseline = marker == 0xC0;
      layout.components = body[5];
      for (int c = 0; c < layout.components; ++c) {
        layout.sampling.push_back(body[6 + 3 * c + 1]);
      }
    }
    if (marker == 0xDA) {
      break;  // entropy-coded data follows
    }
    at += 2 + length;
  }
  return layout;
}

struct Decoded {
  int width = 0;
  int height = 0;
  int subsampling = -1;
  int colorspace = -1;
  std::vector<std::uint8_t> rgb;
};

Decoded decode(const std::vector<std::uint8_t>& jpeg) {
  Decoded d;
  tjhandle handle = tjInitDecompress();
  int subsampling = 0;
  int colorspace = 0;
  EXPECT_EQ(tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &d.width, &d.height, &subsampling,
                                &colorspace),
            0)
      << tjGetErrorStr2(handle);
  d.subsampling = subsampling;
  d.colorspace = colorspace;
  d.rgb.resize(std::size_t(d.width) * d.height * 3);
  EXPECT_EQ(tjDecompress2(handle, jpeg.data(), jpeg.size(), d.rgb.data(), d.width, 0, d.height,
                          TJPF_RGB, 0),
            0)
      << tjGetErrorStr2(handle);
  tjDestroy(handle);
  return d;
}

platform::CapturedImage view(const std::vector<std::uint8_t>& bgra, int width, int height) {
  return {width, height, bgra};
}

TEST(FrameEncoder, GivesBaselineJfif420AtHalfTheCapturedSize) {
  struct Size {
    int width, height, half_width, half_height;
  };
  const Size sizes[] = {
      {800, 600, 400, 300}, {683, 385, 341, 192}, {1920, 1080, 960, 540}, {3, 3, 1, 1}};
  FrameEncoder encoder;
  for (const auto& s : sizes) {
    const auto bgra = test::synthetic_frame(test::FrameKind::desktop, s.width, s.height);
    const auto jpeg = test::from_base64(encoder.encode(view(bgra, s.width, s.height)));
    const JpegLayout layout = read_layout(jpeg);
    EXPECT_TRUE(layout.jfif) << s.width;
    EXPECT_EQ(layout.frame_markers, 1);
    EXPECT_TRUE(layout.baseline);
    EXPECT_EQ(layout.components, 3);
    EXPECT_EQ(layout.sampling, (std::vector<int>{0x22, 0x11, 0x11}));
    const Decoded d = decode(jpeg);
    EXPECT_EQ(d.width, s.half_width);
    EXPECT_EQ(d.height, s.half_height);
    EXPECT_EQ(d.subsampling, TJSAMP_420);
    EXPECT_EQ(d.colorspace, TJCS_YCbCr);
  }
}

TEST(FrameEncoder, KeepsColoursInPlaceUpToTheLastRowAndColumn) {
  // A flat colour survives any resize and JPEG almost unchanged, so a swapped channel or a
  // badly converted edge (odd half sizes pair the last row or column with itself) shows.
  struct Size {
    int width, height;
  };
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    FrameEncoder encoder;
    for (const auto [width, height] : {Size{64, 48}, Size{66, 50}, Size{18, 7}}) {
      std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
      for (std::size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = 30;        // blue
        bgra[i + 1] = 100;   // green
        bgra[i + 2] = 220;   // red
        bgra[i + 3] = 0xA5;  // unused, must not leak in
      }
      const Decoded d = decode(test::from_base64(encoder.encode(view(bgra, width, height))));
      ASSERT_EQ(d.rgb.size(), std::size_t(width / 2) * (height / 2) * 3);
      for (std::size_t i = 0; i < d.rgb.size(); i += 3) {
        ASSERT_NEAR(d.rgb[i], 220, 4)
            << hwy::TargetName(target) << " " << width << "x" << height << " pixel " << i / 3;
        ASSERT_NEAR(d.rgb[i + 1], 100, 4)
            << hwy::TargetName(target) << " " << width << "x" << height << " pixel " << i / 3;
        ASSERT_NEAR(d.rgb[i + 2], 30, 4)
            << hwy::TargetName(target) << " " << width << "x" << height << " pixel " << i / 3;
      }
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(FrameEncoder, ShowsTheCapturedPictureAtQuality35) {
  const auto bgra = test::synthetic_frame(test::FrameKind::photo, 640, 480);
  FrameEncoder encoder;
  const auto jpeg = test::from_base64(encoder.encode(view(bgra, 640, 480)));
  test::HalfSizeRgb resizer;
  const test::RgbImage& half = resizer.resize(bgra, 640, 480);
  const Decoded d = decode(jpeg);
  ASSERT_EQ(d.rgb.size(), half.pixels.size());
  double error = 0;
  for (std::size_t i = 0; i < d.rgb.size(); ++i) {
    error += std::abs(int(d.rgb[i]) - int(half.pixels[i]));
  }
  // Quality 35 on grainy shading loses some detail but keeps the picture; far off means the
  // wrong image, size or stride went in.
  EXPECT_LT(error / double(d.rgb.size()), 8.0);
  // This picture takes under 4 kB at quality 35 and about 7 kB at quality 75.
  EXPECT_LT(jpeg.size(), std::size_t(5000));
}

TEST(FrameEncoder, RefusesAFrameWithNothingLeftAtHalfSize) {
  FrameEncoder encoder;
  const std::vector<std::uint8_t> bgra(4 * 600);
  EXPECT_THROW(encoder.encode(view(bgra, 1, 600)), std::runtime_error);
  EXPECT_THROW(encoder.encode(view(bgra, 600, 1)), std::runtime_error);
  // And carries on with the next usable frame.
  const auto good = test::synthetic_frame(test::FrameKind::noise, 20, 20);
  EXPECT_EQ(decode(test::from_base64(encoder.encode(view(good, 20, 20)))).width, 10);
}

}  // namespace
}  // namespace zovan::screen
