#include "screen/half_size_lanczos.h"

#include <stdexcept>
#include <string>

#include "screen/lanczos_kernels.h"
#include "screen/vertical_kernels.h"
#include "screen/yuv420_kernels.h"

namespace zovan::screen {
namespace {

// Output columns a part of a row is rounded to: the widest vector of samples of any target, so
// that a kernel's whole vectors start where they would in a whole row.
constexpr int vector_columns = 64;

}  // namespace

void check_half_size_input(std::size_t bytes, int width, int height) {
  if (width / 2 < 1 || height / 2 < 1) {
    throw std::runtime_error("a " + std::to_string(width) + "x" + std::to_string(height) +
                             " image has no pixels left at half size");
  }
  if (bytes < std::size_t(width) * height * 4) {
    throw std::runtime_error("the captured image holds " + std::to_string(bytes) +
                             " bytes, fewer than its size of " + std::to_string(width) + "x" +
                             std::to_string(height) + " needs");
  }
}

const Yuv420Image& HalfSizeLanczos::resize_to_yuv420(std::span<const std::uint8_t> bgra, int width,
                                                     int height, const RowsReady& rows_ready) {
  check_half_size_input(bgra.size(), width, height);
  const OutputSpan all{0, plan_for(width, height).out_height};
  return remake_rows(bgra, width, height, {&all, 1}, {}, rows_ready);
}

const Yuv420Image& HalfSizeLanczos::remake_rows(std::span<const std::uint8_t> bgra, int width,
                                                int height, std::span<const OutputSpan> rows,
                                                OutputSpan columns, const RowsReady& rows_ready) {
  check_half_size_input(bgra.size(), width, height);
  plan_for(width, height);
  columns_ = columns_to_make(rows, columns);
  // The vertical pass writes up to a vector past its last column, from the ring's samples
  // there: those are made too, so what it writes is right.
  const int ring_end = columns_.end == yuv_.width ? columns_.end : columns_.end + vector_columns;
  ring_.start(bgra.data(), {columns_.begin, ring_end});
  for (const OutputSpan& span : rows) {
    for (int y = span.begin; y < span.end;) {
      y += make_rows(y);
      // Luma rows are final in pairs, so every even count of rows made is, as is the end.
      if (rows_ready && (y % 2 == 0 || y == yuv_.height)) {
        rows_ready(yuv_, y);
      }
    }
  }
  return yuv_;
}

OutputSpan HalfSizeLanczos::columns_to_make(std::span<const OutputSpan> rows,
                                            OutputSpan columns) const {
  const HalfSizePlan& plan = *plan_;
  const OutputSpan all{0, plan.out_width};
  const int begin = columns.begin / vector_columns * vector_columns;
  const int end = (columns.end + vector_columns - 1) / vector_columns * vector_columns;
  // halve_row starts on whole vectors; the ring's extra vector must stay inside its span too.
  if (columns.empty() || begin < plan.halved.begin || end + vector_columns > plan.halved.end) {
    return all;
  }
  for (const OutputSpan& span : rows) {
    if (span.begin < plan.paired.begin || span.begin % 2 != 0 || span.end > plan.paired.end) {
      return all;
    }
  }
  return {begin, end};
}

const HalfSizePlan& HalfSizeLanczos::plan_for(int width, int height) {
  if (!plan_ || width != plan_->in_width || height != plan_->in_height) {
    prepare(width, height);
  }
  return *plan_;
}

void HalfSizeLanczos::prepare(int width, int height) {
  plan_ = std::make_shared<const HalfSizePlan>(plan_half_size(width, height));
  // Room for a vector past each row: the kernels store whole vectors.
  const auto padded = [](int n) { return (n + int(kernels::row_overrun) + 63) / 64 * 64; };
  const int out_width = plan_->out_width;
  yuv_.width = out_width;
  yuv_.height = plan_->out_height;
  yuv_.luma_stride = padded(out_width);
  yuv_.chroma_stride = padded((out_width + 1) / 2);
  const std::size_t chroma_rows = std::size_t(yuv_.height + 1) / 2;
  yuv_.luma.assign(std::size_t(yuv_.luma_stride) * chroma_rows * 2, 0);
  yuv_.cb.assign(std::size_t(yuv_.chroma_stride) * chroma_rows, 0);
  yuv_.cr.assign(std::size_t(yuv_.chroma_stride) * chroma_rows, 0);
  pending_stride_ = std::size_t(padded(out_width + 1)) + kernels::row_overrun;
  pending_rows_.assign(pending_stride_ * 6);
  ring_.prepare(plan_);
}

int HalfSizeLanczos::make_rows(int y) {
  const HalfSizePlan& plan = *plan_;
  const int w = yuv_.width;
  const std::size_t chroma = std::size_t(y / 2) * yuv_.chroma_stride;
  if (y % 2 == 0 && y >= plan.paired.begin && y + 1 < plan.paired.end) {
    const std::int16_t* const* inputs = ring_.inputs_of(y, 2);
    const int x = columns_.begin;
    if (x != 0) {
      shifted_inputs_.assign(inputs, inputs + plan.vertical.count[y] + 2);
      for (const std::int16_t*& row : shifted_inputs_) {
        row += x;
      }
      inputs = shifted_inputs_.data();
    }
    kernels::blend_pair_to_yuv420(inputs, ring_.stride(), plan.paired_weights.data(),
                                  columns_.end - x, luma_row(y) + x, luma_row(y + 1) + x,
                                  yuv_.cb.data() + chroma + x / 2, yuv_.cr.data() + chroma + x / 2);
    return 2;
  }
  std::uint8_t* planes = pending_rows_.data() + std::size_t(y & 1) * 3 * pending_stride_;
  // To an even width: the colour conversion reads the repeated last column of an odd one.
  kernels::blend_row(ring_.inputs_of(y, 0), ring_.stride(), plan.vertical.count[y],
                     plan.vertical.weights_of(y), (w + 1) / 2 * 2, planes, pending_stride_);
  const bool last = y + 1 == yuv_.height;
  if (y % 2 == 0 && !last) {
    return 1;  // its luma waits for the next row
  }
  // An odd last row pairs with itself, into the luma plane's padding row.
  const int top = y % 2 == 0 ? y : y - 1;
  const std::uint8_t* first = pending_rows_.data();
  kernels::rgb_rows_to_yuv420(first, y % 2 == 0 ? first : first + 3 * pending_stride_,
                              pending_stride_, w, luma_row(top), luma_row(top + 1),
                              yuv_.cb.data() + chroma, yuv_.cr.data() + chroma);
  return 1;
}

}  // namespace zovan::screen
