#include "screen/half_size_plan.h"

#include <algorithm>

#include "screen/horizontal_kernels.h"
#include "screen/lanczos_kernels.h"

namespace zovan::screen {
namespace {

constexpr int half_taps = 12;  // inputs per output of an unclipped 2:1 Lanczos-3 window

// Whether output x of a 2:1 axis uses the full window at 2x - 5 with the given weights.
bool has_interior_window(const AxisWeights& axis, int x, const std::int32_t* reference) {
  return axis.first[x] == 2 * x - 5 && axis.count[x] == half_taps &&
         std::equal(reference, reference + half_taps, axis.weights_of(x));
}

// The outputs around the middle one whose windows are all the full 2:1 window with the middle
// output's weights, where the symmetric kernels take those; empty where they do not.
OutputSpan interior_span(const AxisWeights& axis) {
  const int middle = axis.out_size / 2;
  const std::int32_t* reference = axis.weights_of(middle);
  if (!has_interior_window(axis, middle, reference) ||
      !kernels::symmetric_kernels_take(reference)) {
    return {};
  }
  OutputSpan span{middle, middle};
  while (span.begin > 0 && has_interior_window(axis, span.begin - 1, reference)) {
    --span.begin;
  }
  while (span.end < axis.out_size && has_interior_window(axis, span.end, reference)) {
    ++span.end;
  }
  return span;
}

// The same weights over windows widened to a multiple of four inputs where the axis has room,
// so that resample_any takes four pixels a step with no tail.
AxisWeights in_groups_of_four(const AxisWeights& axis) {
  AxisWeights wide = axis;
  wide.taps = (axis.taps + 3) / 4 * 4;
  wide.weights.assign(std::size_t(axis.out_size) * wide.taps + 4, 0);
  for (int i = 0; i < axis.out_size; ++i) {
    const int count = std::min((axis.count[i] + 3) / 4 * 4, axis.in_size);
    const int first = std::min(axis.first[i], axis.in_size - count);
    std::copy_n(axis.weights_of(i), axis.count[i],
                wide.weights.data() + std::size_t(i) * wide.taps + (axis.first[i] - first));
    wide.first[i] = first;
    wide.count[i] = count;
  }
  return wide;
}

// The weights of outputs [begin, end) spread over the bytes of the edge_window pixels from
// `window_first`, as resample_edge takes them, appended to `spread`; false where a window
// leaves those pixels.
bool spread_over_window(const AxisWeights& axis, int begin, int end, int window_first,
                        std::vector<std::int32_t>& spread) {
  constexpr int window = kernels::edge_window;
  for (int x = begin; x < end; ++x) {
    const int offset = axis.first[x] - window_first;
    if (window_first < 0 || offset < 0 || offset + axis.count[x] > window) {
      return false;
    }
    std::int32_t* out = &*spread.insert(spread.end(), std::size_t(window) * 4, 0);
    for (int t = 0; t < axis.count[x]; ++t) {
      std::fill_n(out + 4 * (offset + t), 4, axis.weights_of(x)[t]);
    }
  }
  return true;
}

std::vector<std::int32_t> weights_of(const AxisWeights& axis, OutputSpan span) {
  if (span.empty()) {
    return {};
  }
  const std::int32_t* weights = axis.weights_of(span.begin);
  return {weights, weights + half_taps};
}

}  // namespace

HalfSizePlan plan_half_size(int width, int height) {
  HalfSizePlan plan;
  plan.in_width = width;
  plan.in_height = height;
  plan.out_width = width / 2;
  plan.out_height = height / 2;
  plan.horizontal = lanczos_axis_weights(width, plan.out_width);
  plan.vertical = lanczos_axis_weights(height, plan.out_height);
  plan.horizontal_in_fours = in_groups_of_four(plan.horizontal);
  // halve_row reads even and odd pixels in pairs, so it takes even widths only.
  if (width % 2 == 0) {
    plan.halved = interior_span(plan.horizontal);
  }
  plan.halved_weights = weights_of(plan.horizontal, plan.halved);
  if (!plan.halved.empty() &&
      !(spread_over_window(plan.horizontal, 0, plan.halved.begin, 0, plan.edge_weights) &&
        spread_over_window(plan.horizontal, plan.halved.end, plan.out_width,
                           width - kernels::edge_window, plan.edge_weights))) {
    plan.edge_weights.clear();
  }
  plan.paired = interior_span(plan.vertical);
  plan.paired_weights = weights_of(plan.vertical, plan.paired);
  return plan;
}

}  // namespace zovan::screen
