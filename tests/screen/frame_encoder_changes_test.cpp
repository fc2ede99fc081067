// Frames remade only where the grabber says they changed, against full encodes of the same
// pixels: the bytes must be the same, frame after frame.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include "screen/frame_encoder.h"

#include "synthetic_frames.h"

namespace zovan::screen {
namespace {

using platform::CaptureRegion;

// A screen whose pixels the test paints over, rectangle by rectangle, from a few other frames of
// its size (a desktop, a photo, noise) or a flat colour.
class ChangingScreen {
 public:
  ChangingScreen(int width, int height)
      : width_(width),
        height_(height),
        pixels_(test::synthetic_frame(test::FrameKind::desktop, width, height, 1)),
        sources_{test::synthetic_frame(test::FrameKind::desktop, width, height, 2),
                 test::synthetic_frame(test::FrameKind::photo, width, height, 3),
                 test::synthetic_frame(test::FrameKind::noise, width, height, 4)} {}

  void paint(const CaptureRegion& r, std::mt19937& rng) {
    const int kind = int(rng() % 4);
    const std::uint8_t flat[4] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0};
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) {
        const std::size_t at = (std::size_t(y) * width_ + x) * 4;
        for (int b = 0; b < 4; ++b) {
          pixels_[at + b] = kind == 3 ? flat[b] : sources_[std::size_t(kind)][at + b];
        }
      }
    }
  }

  platform::CapturedImage grab(std::optional<std::vector<CaptureRegion>> changed) const {
    platform::CapturedImage image{width_, height_, pixels_};
    image.changed = std::move(changed);
    return image;
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> sources_[3];
};

// Rectangles of the sorts a desktop reports: single pixels, a few characters, corners, strips
// along each edge, whole rows and columns, anything, and overlapping pairs.
std::vector<CaptureRegion> random_changes(int width, int height, std::mt19937& rng) {
  const auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
  const auto anywhere = [&] {
    const int w = 1 + pick(width), h = 1 + pick(height);
    return CaptureRegion{pick(width - w + 1), pick(height - h + 1), w, h};
  };
  std::vector<CaptureRegion> changes;
  const int count = 1 + pick(2);
  for (int i = 0; i < count; ++i) {
    const int w = 1 + pick(std::max(1, width / 4)), h = 1 + pick(std::max(1, height / 4));
    switch (pick(10)) {
      case 0:
        changes.push_back({pick(width), pick(height), 1, 1});
        break;
      case 8:
      case 9: {  // a few characters: the commonest change, and the one remade in part of a row
        const int cw = std::min(width, 1 + pick(40)), ch = std::min(height, 1 + pick(20));
        changes.push_back({pick(width - cw + 1), pick(height - ch + 1), cw, ch});
        break;
      }
      case 1:  // a corner
        changes.push_back({pick(2) ? 0 : width - w, pick(2) ? 0 : height - h, w, h});
        break;
      case 2:  // along the top or the bottom
        changes.push_back({pick(width - w + 1), pick(2) ? 0 : height - h, w, h});
        break;
      case 3:  // along the left or the right
        changes.push_back({pick(2) ? 0 : width - w, pick(height - h + 1), w, h});
        break;
      case 4:  // whole rows
        changes.push_back({0, pick(height - h + 1), width, h});
        break;
      case 5:  // whole columns
        changes.push_back({pick(width - w + 1), 0, w, height});
        break;
      case 6: {  // two that overlap
        const CaptureRegion a = anywhere();
        changes.push_back(a);
        const int x = a.left + pick(a.width), y = a.top + pick(a.height);
        changes.push_back({x, y, 1 + pick(width - x), 1 + pick(height - y)});
        break;
      }
      default:
        changes.push_back(anywhere());
    }
  }
  return changes;
}

std::string describe(const std::vector<CaptureRegion>& changes) {
  std::string text;
  for (const auto& r : changes) {
    text += std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
            std::to_string(r.left) + "+" + std::to_string(r.top) + " ";
  }
  return text;
}

// Drives `frames` random changes over one screen; each frame from the encoder that remakes only
// the changed parts must equal a full encode of the same pixels.
void expect_same_bytes_as_full_encodes(int width, int height, int frames, std::uint32_t seed) {
  ChangingScreen screen(width, height);
  std::mt19937 rng(seed);
  FrameEncoder remade, full;
  ASSERT_EQ(remade.encode(screen.grab(std::nullopt)), full.encode(screen.grab(std::nullopt)));
  for (int frame = 0; frame < frames; ++frame) {
    const std::vector<CaptureRegion> changes = random_changes(width, height, rng);
    for (const auto& r : changes) {
      screen.paint(r, rng);
    }
    const std::string expected(full.encode(screen.grab(std::nullopt)));
    const std::string_view got = remade.encode(screen.grab(changes));
    // The texts run to megabytes: where they part says enough.
    const auto parted = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    ASSERT_TRUE(got == expected) << width << "x" << height << " frame " << frame << ", changed "
                                 << describe(changes) << ": the texts part at character "
                                 << (parted.first - got.begin()) << " of " << got.size() << " and "
                                 << expected.size();
  }
}

TEST(FrameEncoderChanges, RemadeFramesAreFullEncodesByteForByte) {
  struct Case {
    int width, height, frames;
  };
  // Half sizes with whole MCUs, a partial last band and odd sides, a frame shorter than one
  // band, one wide enough for parts of rows to be made alone, and a monitor's.
  const Case small[] = {{256, 128, 40}, {301, 187, 40}, {150, 20, 20}, {800, 200, 40}};
  // Each SIMD target's kernels write past the part of a row asked of them by their own vector.
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    SCOPED_TRACE(hwy::TargetName(target));
    for (const auto& c : small) {
      expect_same_bytes_as_full_encodes(c.width, c.height, c.frames, 7 + c.width);
    }
  }
  hwy::SetSupportedTargetsForTest(0);
  expect_same_bytes_as_full_encodes(1920, 1080, 6, 11);
}

TEST(FrameEncoderChanges, FallsBackToAFullFrameWhenTheLastOneIsNoGuide) {
  ChangingScreen small(160, 96), large(200, 120);
  std::mt19937 rng(5);
  FrameEncoder encoder;
  const auto full_encode = [](const platform::CapturedImage& image) {
    FrameEncoder fresh;
    return std::string(fresh.encode(image));
  };
  const std::vector<CaptureRegion> corner{{0, 0, 8, 8}};

  // The first frame, and one of another size (a monitor switch), name changes from nothing.
  EXPECT_EQ(encoder.encode(small.grab(corner)), full_encode(small.grab(std::nullopt)));
  EXPECT_EQ(encoder.encode(large.grab(corner)), full_encode(large.grab(std::nullopt)));

  // Nothing changed: the same text again.
  EXPECT_EQ(encoder.encode(large.grab(std::vector<CaptureRegion>{})),
            full_encode(large.grab(std::nullopt)));

  // After a frame that failed, the last good one is not the one to patch.
  large.paint({100, 60, 50, 30}, rng);
  const std::vector<std::uint8_t> too_short(16);
  EXPECT_THROW(encoder.encode({200, 120, too_short}), std::runtime_error);
  EXPECT_EQ(encoder.encode(large.grab(corner)), full_encode(large.grab(std::nullopt)));

  // The stages run one by one leave nothing a later frame could be patched from.
  large.paint({0, 100, 200, 20}, rng);
  encoder.compress(encoder.resize(small.grab(std::nullopt)));
  EXPECT_EQ(encoder.encode(large.grab(corner)), full_encode(large.grab(std::nullopt)));
}

}  // namespace
}  // namespace zovan::screen
