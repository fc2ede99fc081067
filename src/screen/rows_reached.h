#pragma once

#include <span>
#include <vector>

#include "platform/screen_source.h"
#include "screen/half_size_plan.h"
#include "screen/lanczos_weights.h"

namespace zovan::screen {

// The outputs of `vertical` whose windows reach a row of any of the `changed` rectangles, in
// groups of `group` outputs from the first (the last group ends at the axis' end): sorted,
// disjoint, touching groups merged. Rows outside the axis' input are left out.
std::vector<OutputSpan> rows_reached(const AxisWeights& vertical,
                                     std::span<const platform::CaptureRegion> changed, int group);

// The outputs of `horizontal` from the first to the last whose window reaches a column of any of
// the `changed` rectangles; empty when none does.
OutputSpan columns_reached(const AxisWeights& horizontal,
                           std::span<const platform::CaptureRegion> changed);

}  // namespace zovan::screen
