#include "screen/rows_reached.h"

#include <algorithm>
#include <cstdint>

namespace zovan::screen {

std::vector<OutputSpan> rows_reached(const AxisWeights& vertical,
                                     std::span<const platform::CaptureRegion> changed, int group) {
  const int groups = (vertical.out_size + group - 1) / group;
  std::vector<char> reached(std::size_t(groups), 0);
  for (const platform::CaptureRegion& r : changed) {
    const int top = std::max(r.top, 0);
    const int bottom =
        int(std::min<std::int64_t>(std::int64_t{r.top} + r.height, vertical.in_size));
    if (r.width <= 0 || bottom <= top) {
      continue;
    }
    // Windows move down with their outputs, so the outputs reached are one run.
    for (int y = 0; y < vertical.out_size; ++y) {
      const int first = vertical.first[std::size_t(y)];
      if (first >= bottom) {
        break;
      }
      if (first + vertical.count[std::size_t(y)] > top) {
        reached[std::size_t(y / group)] = 1;
      }
    }
  }
  std::vector<OutputSpan> spans;
  for (int g = 0; g < groups; ++g) {
    if (!reached[std::size_t(g)]) {
      continue;
    }
    const int end = std::min((g + 1) * group, vertical.out_size);
    if (!spans.empty() && spans.back().end == g * group) {
      spans.back().end = end;
    } else {
      spans.push_back({g * group, end});
    }
  }
  return spans;
}

OutputSpan columns_reached(const AxisWeights& horizontal,
                           std::span<const platform::CaptureRegion> changed) {
  OutputSpan reached{horizontal.out_size, 0};
  for (const platform::CaptureRegion& r : changed) {
    const int left = std::max(r.left, 0);
    const int right =
        int(std::min<std::int64_t>(std::int64_t{r.left} + r.width, horizontal.in_size));
    if (r.height <= 0 || right <= left) {
      continue;
    }
    for (int x = 0; x < horizontal.out_size && horizontal.first[std::size_t(x)] < right; ++x) {
      if (horizontal.first[std::size_t(x)] + horizontal.count[std::size_t(x)] > left) {
        reached.begin = std::min(reached.begin, x);
        reached.end = std::max(reached.end, x + 1);
      }
    }
  }
  return reached.begin < reached.end ? reached : OutputSpan{};
}

}  // namespace zovan::screen
