#include "screen/half_size_plan.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "screen/horizontal_kernels.h"

namespace zovan::screen {
namespace {

// Weights of one axis as a matrix: at(i, p) is the weight of input p for output i.
struct Dense {
  int in_size = 0;
  int out_size = 0;
  std::vector<std::int32_t> weights;

  std::int32_t& at(int i, int p) { return weights[std::size_t(i) * in_size + p]; }
  bool operator==(const Dense&) const = default;
};

Dense empty_dense(int in_size, int out_size) {
  return {in_size, out_size, std::vector<std::int32_t>(std::size_t(in_size) * out_size)};
}

void put(Dense& dense, int i, int first, int count, const std::int32_t* weights, int step = 1) {
  for (int t = 0; t < count; ++t) {
    dense.at(i, first + t) = weights[t * step];
  }
}

Dense dense_of(const AxisWeights& axis) {
  Dense dense = empty_dense(axis.in_size, axis.out_size);
  for (int i = 0; i < axis.out_size; ++i) {
    put(dense, i, axis.first[i], axis.count[i], axis.weights_of(i));
  }
  return dense;
}

// Each output's weights as the kernel the plan gives it takes them.
Dense horizontal_by_kernel(const HalfSizePlan& plan) {
  constexpr int window = kernels::edge_window;
  Dense dense = dense_of(plan.horizontal_in_fours);
  for (int x = plan.halved.begin; x < plan.halved.end; ++x) {
    put(dense, x, 2 * x - 5, 12, plan.halved_weights.data());
  }
  if (!plan.edge_weights.empty()) {
    const int right = plan.in_width - window;
    for (int x = 0; x < plan.halved.begin; ++x) {
      put(dense, x, 0, window, plan.edge_weights.data() + std::size_t(x) * window * 4, 4);
    }
    for (int x = plan.halved.end; x < plan.out_width; ++x) {
      const int i = plan.halved.begin + x - plan.halved.end;
      put(dense, x, right, window, plan.edge_weights.data() + std::size_t(i) * window * 4, 4);
    }
  }
  return dense;
}

Dense vertical_by_kernel(const HalfSizePlan& plan) {
  Dense dense = dense_of(plan.vertical);
  for (int y = plan.paired.begin; y < plan.paired.end; ++y) {
    put(dense, y, 2 * y - 5, 12, plan.paired_weights.data());
  }
  return dense;
}

// Sizes of every kind of axis: the common ones, odd ones (whose weights differ per output),
// ones too short for the edge windows or for any full window.
const int sizes[] = {1920, 1080, 1366, 683, 385, 101, 64, 26, 24, 14, 9, 5, 3, 2};

// Pillow's weights for halving each of `sizes`, from one run of the reference script.
class PillowWeights : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto dir = std::filesystem::path(::testing::TempDir()) /
                     ("pillow_weights." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string command = ZOVAN_PYTHON " " ZOVAN_PILLOW_WEIGHTS_SCRIPT;
    for (const int size : sizes) {
      command += " " + std::to_string(size) + " " + std::to_string(size / 2) + " " +
                 (dir / std::to_string(size)).string();
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const int size : sizes) {
      Dense dense = empty_dense(size, size / 2);
      std::ifstream in(dir / std::to_string(size), std::ios::binary);
      // The script's rows are inputs; ours are outputs.
      std::vector<std::int32_t> by_input(dense.weights.size());
      in.read(reinterpret_cast<char*>(by_input.data()), std::streamsize(by_input.size() * 4));
      ASSERT_TRUE(in) << size;
      for (int p = 0; p < size; ++p) {
        for (int i = 0; i < size / 2; ++i) {
          dense.at(i, p) = by_input[std::size_t(p) * (size / 2) + i];
        }
      }
      pillow_.push_back(dense);
    }
    std::filesystem::remove_all(dir);
  }

  static inline std::vector<Dense> pillow_;
};

TEST_F(PillowWeights, BothAxesHavePillowsWeights) {
  for (std::size_t s = 0; s < std::size(sizes); ++s) {
    const int size = sizes[s];
    const HalfSizePlan plan = plan_half_size(size, size);
    EXPECT_EQ(dense_of(plan.horizontal), pillow_[s]) << size << " wide";
    EXPECT_EQ(dense_of(plan.vertical), pillow_[s]) << size << " high";
  }
}

TEST_F(PillowWeights, EveryKernelIsGivenPillowsWeightsForItsOutputs) {
  // The halved span, the edge windows, the groups of four and the paired rows each lay the
  // weights out their own way; laid back, they must be Pillow's for every output.
  for (std::size_t s = 0; s < std::size(sizes); ++s) {
    const int size = sizes[s];
    const HalfSizePlan plan = plan_half_size(size, size);
    EXPECT_EQ(horizontal_by_kernel(plan), pillow_[s]) << size << " wide";
    EXPECT_EQ(vertical_by_kernel(plan), pillow_[s]) << size << " high";
  }
}

TEST(HalfSizePlan, FastKernelsTakeTheInteriorOfCommonSizes) {
  // Spans that shrank to nothing would change no pixel, only the time: the interior of a
  // 1920x1080 frame is halved and paired, and its edges fit the edge windows.
  const HalfSizePlan plan = plan_half_size(1920, 1080);
  EXPECT_EQ(plan.halved.begin, 3);
  EXPECT_EQ(plan.halved.end, 957);
  EXPECT_EQ(plan.edge_weights.size(), std::size_t(6) * kernels::edge_window * 4);
  EXPECT_EQ(plan.paired.begin, 3);
  EXPECT_EQ(plan.paired.end, 537);
  struct Case {
    int width, height;
    bool halved, paired;
  };
  // An odd width cannot be halved in pairs of pixels, an odd side (385) has weights that differ
  // from output to output, and an axis of 2 or 9 has no full window.
  for (const Case c :
       {Case{683, 384, false, true}, Case{1366, 385, true, false}, Case{1366, 768, true, true},
        Case{9, 2, false, false}, Case{2, 26, false, true}}) {
    const HalfSizePlan small = plan_half_size(c.width, c.height);
    EXPECT_EQ(!small.halved.empty(), c.halved) << c.width << "x" << c.height;
    EXPECT_EQ(!small.paired.empty(), c.paired) << c.width << "x" << c.height;
  }
}

TEST(HalfSizePlan, RefusesSidesWithNothingLeft) {
  EXPECT_THROW(plan_half_size(1, 600), std::invalid_argument);
  EXPECT_THROW(plan_half_size(600, 1), std::invalid_argument);
}

}  // namespace
}  // namespace zovan::screen
