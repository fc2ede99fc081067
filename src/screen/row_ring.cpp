#include "screen/row_ring.h"

#include <algorithm>
#include <utility>

#include "screen/horizontal_kernels.h"
#include "screen/split_kernels.h"

namespace zovan::screen {
namespace {

// Reads one byte of each page that begins inside [begin, begin + bytes), so that its address
// translation is in place before anything fetches from it.
void touch_pages(const std::uint8_t* begin, std::size_t bytes) {
  constexpr std::uintptr_t page_bytes = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  for (std::uintptr_t page = (start / page_bytes + 1) * page_bytes; page < start + bytes;
       page += page_bytes) {
    (void)*reinterpret_cast<const volatile std::uint8_t*>(page);
  }
}

// A row stride of an odd number of cache lines. The kernels read a dozen rows at the same
// column; with power-of-two strides they would all fall into a few L1 sets and evict each other.
std::size_t spread_stride(std::size_t elements) {
  constexpr std::size_t line = 64 / sizeof(std::int16_t);
  return ((elements + line - 1) / line | 1) * line;
}

}  // namespace

void RowRing::prepare(std::shared_ptr<const HalfSizePlan> plan) {
  plan_ = std::move(plan);
  const std::size_t width = std::size_t(plan_->out_width) + kernels::row_overrun;
  stride_ = spread_stride(width);
  slots_ = plan_->vertical.taps + 2;  // blend_pair_to_yuv420 reads two rows past a window
  rows_.assign(stride_ * 3 * std::size_t(slots_));
  inputs_.assign(std::size_t(slots_), nullptr);
  split_stride_ = spread_stride(width);
  // halve_row starts at output 0 so that its stores and some of its loads are aligned; from
  // there it reads a few samples before the first plane.
  split_.assign(split_stride_ * 6, kernels::row_overrun);
  flat_blocks_.assign(std::size_t(plan_->in_width / kernels::min_flat_block) + 3,
                      kernels::not_flat);
}

void RowRing::start(const std::uint8_t* bgra, OutputSpan columns) {
  source_ = bgra;
  columns_ = columns.empty() ? OutputSpan{0, plan_->out_width} : columns;
  next_row_ = plan_->vertical.first[0];
  rows_before_flat_search_ = 0;
}

const std::int16_t* const* RowRing::inputs_of(int y, int extra) {
  const int first = plan_->vertical.first[y];
  const int count = plan_->vertical.count[y] + extra;
  const int height = plan_->in_height;
  const std::size_t row_bytes = std::size_t(plan_->in_width) * 4;
  // Each row made fetches the one this far ahead, so that it arrives while the vertical pass
  // and the consumer of its rows read no source.
  constexpr int fetch_rows_ahead = 4;
  // A frame out of every cache is out of the TLB as well: a demand read of each page walks the
  // page tables that far before the prefetches reach it.
  constexpr int touch_rows_ahead = 2 * fetch_rows_ahead;
  // Rows above this window are never needed again: a frame remade only in places skips them.
  next_row_ = std::max(next_row_, first);
  for (; next_row_ < first + count; ++next_row_) {
    const std::uint8_t* row = source_ + next_row_ * row_bytes;
    if (next_row_ + touch_rows_ahead < height) {
      touch_pages(row + touch_rows_ahead * row_bytes, row_bytes);
    }
    const bool fetch = next_row_ + fetch_rows_ahead < height;
    make_row(row, fetch ? row + fetch_rows_ahead * row_bytes : nullptr, slot(next_row_));
  }
  for (int t = 0; t < count; ++t) {
    inputs_[t] = slot(first + t);
  }
  return inputs_.data();
}

void RowRing::make_row(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch,
                       std::int16_t* planes) {
  const HalfSizePlan& plan = *plan_;
  if (plan.halved.empty()) {
    resample_any(bgra_row, 0, plan.out_width, planes);
  } else {
    halve(bgra_row, row_to_fetch, planes);
  }
  if (plan.out_width % 2 == 1) {
    // Chroma pairs an odd last column with itself: the vertical pass then makes that column
    // twice, without a case of its own.
    for (int c = 0; c < 3; ++c) {
      planes[c * stride_ + plan.out_width] = planes[c * stride_ + plan.out_width - 1];
    }
  }
}

void RowRing::halve(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch,
                    std::int16_t* planes) {
  const HalfSizePlan& plan = *plan_;
  if (columns_.begin != 0 || columns_.end != plan.out_width) {
    halve_part(bgra_row, row_to_fetch, planes);
    return;
  }
  // Blocks of one colour spare halve_row its arithmetic, but the search costs split_even_odd a
  // good part of its time. A row without any (a photo, a gradient) is mostly followed by more,
  // so the next few rows do not look, which changes nothing but the time.
  constexpr int rows_without_flat_search = 7;
  std::uint32_t* flat = rows_before_flat_search_ == 0 ? flat_blocks_.data() + 1 : nullptr;
  const bool found_flat =
      kernels::split_even_odd(bgra_row, plan.in_width, split_.data(), split_stride_, flat);
  if (flat == nullptr) {
    --rows_before_flat_search_;
  } else if (!found_flat) {
    rows_before_flat_search_ = rows_without_flat_search;
  }
  // halve_row writes whole vectors before halved.begin and past halved.end; the edge outputs
  // overwrite them after.
  kernels::halve_row(split_.data(), split_stride_, found_flat ? flat : nullptr,
                     plan.halved_weights.data(), 0, plan.halved.end, planes, stride_, row_to_fetch,
                     std::size_t(plan.in_width) * 4);
  if (plan.edge_weights.empty()) {
    resample_any(bgra_row, 0, plan.halved.begin, planes);
    resample_any(bgra_row, plan.halved.end, plan.out_width, planes);
    return;
  }
  constexpr int window = kernels::edge_window;
  kernels::resample_edge(bgra_row, plan.edge_weights.data(), plan.halved.begin, planes, stride_);
  kernels::resample_edge(bgra_row + 4 * std::size_t(plan.in_width - window),
                         plan.edge_weights.data() + std::size_t(plan.halved.begin) * window * 4,
                         plan.out_width - plan.halved.end, planes + plan.halved.end, stride_);
}

void RowRing::halve_part(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch,
                         std::int16_t* planes) {
  const HalfSizePlan& plan = *plan_;
  // halve_row reads samples from 3 before its first output and a vector past its last; the
  // pairs split start on a whole vector, as in a whole row. Without the flat-block search, which
  // changes only the time, every vector takes the long way.
  const int first_pair = std::max(columns_.begin - 64, 0);
  const int end_pair = std::min(columns_.end + 64, plan.in_width / 2);
  kernels::split_even_odd(bgra_row + 8 * std::size_t(first_pair), 2 * (end_pair - first_pair),
                          split_.data() + first_pair, split_stride_, nullptr);
  kernels::halve_row(split_.data(), split_stride_, nullptr, plan.halved_weights.data(),
                     columns_.begin, columns_.end, planes, stride_,
                     row_to_fetch == nullptr ? nullptr : row_to_fetch + 8 * std::size_t(first_pair),
                     8 * std::size_t(end_pair - first_pair));
}

void RowRing::resample_any(const std::uint8_t* bgra_row, int begin, int end,
                           std::int16_t* planes) const {
  const AxisWeights& axis = plan_->horizontal_in_fours;
  kernels::resample_any(bgra_row, axis.first.data(), axis.count.data(), axis.weights.data(),
                        axis.taps, begin, end, planes, stride_);
}

}  // namespace zovan::screen
