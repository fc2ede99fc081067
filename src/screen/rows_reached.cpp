#include "screen/rows_reached.h"

#include <algorithm>
#include <cstdint>

namespace zovan::screen {
namespace {

// The outputs of `axis` whose windows meet inputs [begin, begin + size) of it; empty when
// the inputs lie outside the axis or `across`, the rectangle's other side, is empty. Windows
// move on with their outputs, so the outputs reached are one run.
OutputSpan outputs_reached(const AxisWeights& axis, int begin, int size, int across) {
  const int first_input = std::max(begin, 0);
  const int end_input = int(std::min<std::int64_t>(std::int64_t{begin} + size, axis.in_size));
  OutputSpan reached{axis.out_size, 0};
  if (across <= 0 || end_input <= first_input) {
    return {};
  }
  for (int i = 0; i < axis.out_size && axis.first[std::size_t(i)] < end_input; ++i) {
    if (axis.first[std::size_t(i)] + axis.count[std::size_t(i)] > first_input) {
      reached.begin = std::min(reached.begin, i);
      reached.end = i + 1;
    }
  }
  return reached.begin < reached.end ? reached : OutputSpan{};
}

}  // namespace

std::vector<OutputSpan> rows_reached(const AxisWeights& vertical,
                                     std::span<const platform::CaptureRegion> changed, int group) {
  const int groups = (vertical.out_size + group - 1) / group;
  std::vector<char> reached(std::size_t(groups), 0);
  for (const platform::CaptureRegion& r : changed) {
    const OutputSpan rows = outputs_reached(vertical, r.top, r.height, r.width);
    for (int g = rows.begin / group; !rows.empty() && g * group < rows.end; ++g) {
      reached[std::size_t(g)] = 1;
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
  OutputSpan all{horizontal.out_size, 0};
  for (const platform::CaptureRegion& r : changed) {
    const OutputSpan columns = outputs_reached(horizontal, r.left, r.width, r.height);
    if (!columns.empty()) {
      all.begin = std::min(all.begin, columns.begin);
      all.end = std::max(all.end, columns.end);
    }
  }
  return all.begin < all.end ? all : OutputSpan{};
}

}  // namespace zovan::screen
