#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <unistd.h>

#include "half_size_rgb.h"
#include "synthetic_frames.h"

namespace zovan::screen {
namespace {

using test::FrameKind;
using test::synthetic_frame;

struct ResizeCase {
  FrameKind kind;
  int width;
  int height;
};

// Sizes that reach every path: the 2:1 fast path with vector tails of every length, odd sizes
// (weights differ per output), and images so small every window is clipped by an edge.
const ResizeCase resize_cases[] = {
    {FrameKind::desktop, 64, 48},   {FrameKind::desktop, 683, 385}, {FrameKind::desktop, 1366, 768},
    {FrameKind::desktop, 800, 600}, {FrameKind::noise, 200, 150},   {FrameKind::noise, 101, 77},
    {FrameKind::noise, 130, 66},    {FrameKind::photo, 322, 181},   {FrameKind::noise, 2, 2},
    {FrameKind::noise, 3, 5},       {FrameKind::noise, 2, 9},       {FrameKind::noise, 9, 2},
    {FrameKind::noise, 12, 12},     {FrameKind::noise, 14, 15},     {FrameKind::noise, 26, 3},
    {FrameKind::noise, 40, 2},
};

std::string case_name(const ResizeCase& c) {
  const char* kind = c.kind == FrameKind::desktop ? "desktop"
                     : c.kind == FrameKind::photo ? "photo"
                                                  : "noise";
  return std::string(kind) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every case's input and Pillow's result for it, made by one run of the reference script.
class PillowReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One folder per process: the test's CTest entries run at the same time.
    const auto dir =
        std::filesystem::path(::testing::TempDir()) / ("pillow_half." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string command = ZOVAN_PYTHON " " ZOVAN_PILLOW_HALF_SCRIPT;
    for (std::size_t i = 0; i < std::size(resize_cases); ++i) {
      const auto& c = resize_cases[i];
      inputs_.push_back(synthetic_frame(c.kind, c.width, c.height, std::uint32_t(i + 1)));
      const auto in = dir / ("in" + std::to_string(i));
      const auto out = dir / ("out" + std::to_string(i));
      write_file(in, inputs_.back());
      command += " " + std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                 in.string() + " " + out.string();
      outputs_.push_back(out);
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& out : outputs_) {
      expected_.push_back(read_file(out));
    }
    std::filesystem::remove_all(dir);
  }

  static inline std::vector<std::vector<std::uint8_t>> inputs_;
  static inline std::vector<std::filesystem::path> outputs_;
  static inline std::vector<std::vector<std::uint8_t>> expected_;
};

// The index of the first differing byte, or -1.
long first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      return long(i);
    }
  }
  return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

TEST_F(PillowReference, EverySimdTargetMatchesPillowByteForByte) {
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    // One resizer for all cases: a change of size must rebuild everything it keeps.
    test::HalfSizeRgb resizer;
    for (std::size_t i = 0; i < std::size(resize_cases); ++i) {
      const auto& c = resize_cases[i];
      const test::RgbImage& half = resizer.resize(inputs_[i], c.width, c.height);
      ASSERT_EQ(half.width, c.width / 2);
      ASSERT_EQ(half.height, c.height / 2);
      const long at = first_difference(half.pixels, expected_[i]);
      EXPECT_EQ(at, -1) << hwy::TargetName(target) << ", " << case_name(c) << ": pixel "
                        << at / 3 % half.width << "," << at / 3 / half.width;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST_F(PillowReference, AFrameAfterAnotherOfTheSameSizeIsNotMixedWithIt) {
  test::HalfSizeRgb resizer;
  const auto& c = resize_cases[1];
  resizer.resize(inputs_[0], resize_cases[0].width, resize_cases[0].height);
  resizer.resize(synthetic_frame(FrameKind::noise, c.width, c.height, 99), c.width, c.height);
  EXPECT_EQ(resizer.resize(inputs_[1], c.width, c.height).pixels, expected_[1]);
}

}  // namespace
}  // namespace zovan::screen
