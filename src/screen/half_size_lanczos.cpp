#include "screen/half_size_lanczos.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "screen/lanczos_kernels.h"

namespace zovan::screen {
namespace {

constexpr int kHalfTaps = 12;  // inputs per output of an unclipped 2:1 Lanczos-3 window

// Whether output x of a 2:1 axis uses the full window at 2x - 5 with the given weights.
bool has_interior_window(const AxisWeights& axis, int x, const std::int32_t* reference) {
  return axis.first[x] == 2 * x - 5 && axis.count[x] == kHalfTaps &&
         std::equal(reference, reference + kHalfTaps, axis.weights_of(x));
}

// A row stride of an odd number of cache lines. The kernels read a dozen rows at the same
// column; with power-of-two strides they would all fall into a few L1 sets and evict each other.
std::size_t spread_stride(std::size_t elements) {
  constexpr std::size_t kLine = 64 / sizeof(std::int16_t);
  const std::size_t lines = (elements + kLine - 1) / kLine;
  return (lines | 1) * kLine;
}

}  // namespace

const RgbImage& HalfSizeLanczos::resize(std::span<const std::uint8_t> bgra, int width, int height) {
  if (width / 2 < 1 || height / 2 < 1) {
    throw std::runtime_error("a " + std::to_string(width) + "x" + std::to_string(height) +
                             " image has no pixels left at half size");
  }
  if (bgra.size() < std::size_t(width) * height * 4) {
    throw std::runtime_error("the captured image holds " + std::to_string(bgra.size()) +
                             " bytes, fewer than its size of " + std::to_string(width) + "x" +
                             std::to_string(height) + " needs");
  }
  if (width != in_width_ || height != in_height_) {
    prepare(width, height);
  }
  const std::size_t row_bytes = std::size_t(width) * 4;
  const std::size_t out_row_bytes = std::size_t(out_.width) * 3;
  int next_row = vertical_.first[0];
  for (int y = 0; y < out_.height; ++y) {
    const int first = vertical_.first[y];
    const int count = vertical_.count[y];
    for (; next_row < first + count; ++next_row) {
      const std::uint8_t* row = bgra.data() + next_row * row_bytes;
      resample_row(row, next_row + 1 < in_height_ ? row + row_bytes : nullptr, ring_slot(next_row));
    }
    for (int t = 0; t < count; ++t) {
      row_pointers_[t] = ring_slot(first + t);
    }
    kernels::blend_rows_to_rgb(row_pointers_.data(), plane_stride_, count, vertical_.weights_of(y),
                               out_.width, out_.pixels.data() + y * out_row_bytes);
  }
  return out_;
}

void HalfSizeLanczos::prepare(int width, int height) {
  horizontal_ = lanczos_axis_weights(width, width / 2);
  vertical_ = lanczos_axis_weights(height, height / 2);
  in_width_ = width;
  in_height_ = height;
  out_.width = width / 2;
  out_.height = height / 2;
  out_.pixels.assign(std::size_t(out_.width) * out_.height * 3, 0);

  fast_begin_ = fast_end_ = 0;
  const int middle = out_.width / 2;
  if (width % 2 == 0 && has_interior_window(horizontal_, middle, horizontal_.weights_of(middle))) {
    const std::int32_t* reference = horizontal_.weights_of(middle);
    fast_weights_.assign(reference, reference + kHalfTaps);
    const bool symmetric = std::equal(fast_weights_.begin(), fast_weights_.begin() + kHalfTaps / 2,
                                      fast_weights_.rbegin());
    fast_begin_ = fast_end_ = middle;
    while (fast_begin_ > 0 && has_interior_window(horizontal_, fast_begin_ - 1, reference)) {
      --fast_begin_;
    }
    while (fast_end_ < out_.width && has_interior_window(horizontal_, fast_end_, reference)) {
      ++fast_end_;
    }
    if (!symmetric) {
      fast_begin_ = fast_end_ = 0;
    }
  }
  split_stride_ = spread_stride(std::size_t(out_.width) + kernels::kOverrun);
  split_.assign(split_stride_ * 6, 0);
  plane_stride_ = spread_stride(std::size_t(out_.width) + kernels::kOverrun);
  ring_.assign(plane_stride_ * 3 * std::size_t(vertical_.taps), 0);
  row_pointers_.assign(std::size_t(vertical_.taps), nullptr);
}

void HalfSizeLanczos::resample_row(const std::uint8_t* bgra_row, const std::uint8_t* next_row,
                                   std::int16_t* planes) {
  const auto any = [&](int begin, int end) {
    kernels::resample_row_any(bgra_row, horizontal_.first.data(), horizontal_.count.data(),
                              horizontal_.weights.data(), horizontal_.taps, begin, end, planes,
                              plane_stride_);
  };
  if (fast_begin_ == fast_end_) {
    any(0, out_.width);
    return;
  }
  kernels::split_even_odd(bgra_row, next_row, in_width_, split_.data(), split_stride_);
  // The fast kernel writes whole vectors past fast_end_; the edge outputs overwrite them after.
  kernels::halve_row_symmetric(split_.data(), split_stride_, fast_weights_.data(), fast_begin_,
                               fast_end_, planes, plane_stride_);
  any(0, fast_begin_);
  any(fast_end_, out_.width);
}

std::int16_t* HalfSizeLanczos::ring_slot(int row) {
  return ring_.data() + std::size_t(row % vertical_.taps) * plane_stride_ * 3;
}

}  // namespace zovan::screen
