#pragma once

#include <cstdint>
#include <vector>

#include "screen/lanczos_weights.h"

namespace zovan::screen {

// Outputs [begin, end) of one axis; empty when begin == end.
struct OutputSpan {
  int begin = 0;
  int end = 0;

  bool empty() const { return begin == end; }
};

// Everything the half-size resize works out from the frame's size alone: both axes' weights and
// which kernel makes which outputs. Immutable once made; one per frame size.
struct HalfSizePlan {
  int in_width = 0;
  int in_height = 0;
  int out_width = 0;
  int out_height = 0;
  AxisWeights horizontal;
  AxisWeights vertical;
  // `horizontal` over windows of whole groups of four inputs (the inputs added weigh 0), for
  // resample_any, with room for its loads of four weights past the last output.
  AxisWeights horizontal_in_fours;
  // Outputs of a row that halve_row makes, all with the 12 weights `halved_weights`; empty for
  // an odd width or where the weights are not ones that kernel takes.
  OutputSpan halved;
  std::vector<std::int32_t> halved_weights;
  // The outputs either side of `halved`, each side's from the row's first or last edge_window
  // pixels, as resample_edge takes its weights; empty where they do not fit those windows, and
  // resample_any makes them.
  std::vector<std::int32_t> edge_weights;
  // Output rows that blend_pair_to_yuv420 makes two at a time, with `paired_weights`.
  OutputSpan paired;
  std::vector<std::int32_t> paired_weights;
};

// The plan for halving a width x height frame. Throws std::invalid_argument when half of either
// side is 0 pixels.
HalfSizePlan plan_half_size(int width, int height);

}  // namespace zovan::screen
