#include "screen/rows_reached.h"

#include <vector>

#include <gtest/gtest.h>

#include "screen/lanczos_weights.h"

namespace zovan::screen {
namespace {

using platform::CaptureRegion;

std::vector<std::pair<int, int>> pairs(const std::vector<OutputSpan>& spans) {
  std::vector<std::pair<int, int>> out;
  for (const auto& s : spans) out.emplace_back(s.begin, s.end);
  return out;
}

TEST(RowsReached, CoversTheFilterWindowInWholeBandsAndLeavesOutWhatIsOffTheFrame) {
  // 1080 rows to 540: output y's window is about rows 2y - 5 to 2y + 6.
  const AxisWeights vertical = lanczos_axis_weights(1080, 540);
  struct Case {
    std::vector<CaptureRegion> changed;
    std::vector<std::pair<int, int>> rows;
    const char* what;
  };
  const Case cases[] = {
      {{{0, 0, 1, 1}}, {{0, 16}}, "the top left pixel"},
      {{{5, 30, 10, 1}}, {{0, 32}}, "a row whose window reaches across a band's edge"},
      {{{0, 1079, 1920, 1}}, {{528, 540}}, "the last row: the last band is short"},
      {{{0, 100, 4, 4}, {0, 104, 4, 4}}, {{32, 64}}, "touching rectangles, bands merged"},
      {{{0, 0, 9, 9}, {0, 500, 9, 9}}, {{0, 16}, {240, 272}}, "two apart"},
      {{{0, -50, 9, 60}}, {{0, 16}}, "above the frame, clipped"},
      {{{0, 1080, 9, 9}, {0, -20, 9, 20}}, {}, "wholly off the frame"},
      {{{0, 300, 0, 9}, {0, 300, 9, 0}}, {}, "empty"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pairs(rows_reached(vertical, c.changed, 16)), c.rows) << c.what;
  }
}

TEST(ColumnsReached, SpansEveryRectangleWithTheFilterWindow) {
  const AxisWeights horizontal = lanczos_axis_weights(1920, 960);
  const auto span = columns_reached(horizontal, std::vector<CaptureRegion>{{400, 0, 200, 40}});
  // Inputs 400..599 reach outputs whose windows of about 12 inputs around 2x meet them.
  EXPECT_EQ(span.begin, 197);
  EXPECT_EQ(span.end, 303);
  const auto both = columns_reached(
      horizontal, std::vector<CaptureRegion>{{400, 0, 200, 40}, {1900, 500, 100, 10}});
  EXPECT_EQ(both.begin, 197);
  EXPECT_EQ(both.end, 960);
  EXPECT_TRUE(columns_reached(horizontal, std::vector<CaptureRegion>{{1920, 0, 5, 5}}).empty());
}

}  // namespace
}  // namespace zovan::screen
