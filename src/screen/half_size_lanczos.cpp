#include "screen/half_size_lanczos.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "screen/lanczos_kernels.h"
#include "screen/yuv420_kernels.h"

namespace zovan::screen {
namespace {

constexpr int kHalfTaps = 12;  // inputs per output of an unclipped 2:1 Lanczos-3 window

// Whether output x of a 2:1 axis uses the full window at 2x - 5 with the given weights.
bool has_interior_window(const AxisWeights& axis, int x, const std::int32_t* reference) {
  return axis.first[x] == 2 * x - 5 && axis.count[x] == kHalfTaps &&
         std::equal(reference, reference + kHalfTaps, axis.weights_of(x));
}

// Outputs [begin, end) around the middle one whose windows are all the full 2:1 window with the
// middle output's weights, where the fast kernels take those; empty where they do not.
struct OutputSpan {
  int begin = 0;
  int end = 0;
};

OutputSpan interior_span(const AxisWeights& axis, int outputs) {
  const int middle = outputs / 2;
  const std::int32_t* reference = axis.weights_of(middle);
  if (!has_interior_window(axis, middle, reference) ||
      !kernels::symmetric_kernels_take(reference)) {
    return {};
  }
  OutputSpan span{middle, middle};
  while (span.begin > 0 && has_interior_window(axis, span.begin - 1, reference)) {
    --span.begin;
  }
  while (span.end < outputs && has_interior_window(axis, span.end, reference)) {
    ++span.end;
  }
  return span;
}

// The same weights over windows widened to a multiple of four inputs where the axis has room
// (the inputs added weigh 0), so the general kernel takes four pixels a step with no tail; and
// room for that kernel's loads of four weights at a time past the last output.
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

// The weights of outputs [begin, end) spread over the bytes of the kEdgeWindow pixels from
// `window_first` (kernels::resample_edge), appended to `spread`; false where a window leaves them.
bool spread_over_window(const AxisWeights& axis, int begin, int end, int window_first,
                        std::vector<std::int32_t>& spread) {
  constexpr int kWindow = kernels::kEdgeWindow;
  for (int x = begin; x < end; ++x) {
    const int offset = axis.first[x] - window_first;
    if (window_first < 0 || offset < 0 || offset + axis.count[x] > kWindow) {
      return false;
    }
    std::int32_t* out = &*spread.insert(spread.end(), std::size_t(kWindow) * 4, 0);
    for (int t = 0; t < axis.count[x]; ++t) {
      std::fill_n(out + 4 * (offset + t), 4, axis.weights_of(x)[t]);
    }
  }
  return true;
}

// Calls f with the first byte of each page that begins inside [begin, begin + bytes).
template <class F>
void for_each_page(const std::uint8_t* begin, std::size_t bytes, F f) {
  constexpr std::uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  for (std::uintptr_t page = (start / kPage + 1) * kPage; page < start + bytes; page += kPage) {
    f(begin + (page - start));
  }
}

// Reads one byte of each page, so that its address translation is in place before anything
// fetches from it.
void touch_pages(const std::uint8_t* begin, std::size_t bytes) {
  for_each_page(begin, bytes, [](const std::uint8_t* page) {
    (void)*static_cast<const volatile std::uint8_t*>(page);
  });
}

// Fetches the first line of each page into L2, where a processor walks the page tables for a
// prefetch (not all do).
void prefetch_pages(const std::uint8_t* begin, std::size_t bytes) {
  for_each_page(begin, bytes, [](const std::uint8_t* page) {
    __builtin_prefetch(page, /*write=*/0, /*locality=*/1);
  });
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
  resample(bgra, width, height, [&](int y) {
    kernels::blend_rows_to_rgb(taps_of(y, 0), plane_stride_, vertical_.count[y],
                               vertical_.weights_of(y), rgb_.width,
                               rgb_.pixels.data() + std::size_t(y) * rgb_.width * 3);
    return 1;
  });
  return rgb_;
}

const Yuv420Image& HalfSizeLanczos::resize_to_yuv420(std::span<const std::uint8_t> bgra, int width,
                                                     int height, const RowsReady& rows_ready) {
  const auto luma_row = [&](int y) { return yuv_.luma.data() + std::size_t(y) * yuv_.luma_stride; };
  const auto chroma_offset = [&](int y) { return std::size_t(y / 2) * yuv_.chroma_stride; };
  // Luma rows are written in pairs, so every even count of rows made is final, as is the end.
  const auto made = [&](int y, int rows) {
    const int done = y + rows;
    if (rows_ready && (done % 2 == 0 || done == yuv_.height)) {
      rows_ready(yuv_, done);
    }
    return rows;
  };
  resample(bgra, width, height, [&](int y) {
    const int w = yuv_.width;
    if (y % 2 == 0 && y >= pair_begin_ && y + 1 < pair_end_) {
      kernels::blend_pair_to_yuv420(taps_of(y, 2), plane_stride_, pair_weights_.data(), w,
                                    luma_row(y), luma_row(y + 1), yuv_.cb.data() + chroma_offset(y),
                                    yuv_.cr.data() + chroma_offset(y));
      return made(y, 2);
    }
    std::uint8_t* planes = pair_rows_.data() + std::size_t(y & 1) * 3 * pair_stride_;
    // To an even width: the colour conversion reads the repeated last column of an odd one.
    kernels::blend_rows_to_planes(taps_of(y, 0), plane_stride_, vertical_.count[y],
                                  vertical_.weights_of(y), (w + 1) / 2 * 2, planes, pair_stride_);
    const bool last = y + 1 == yuv_.height;
    if (y % 2 == 0 && !last) {
      return 1;  // its luma waits for the next row
    }
    // An odd last row pairs with itself, into the luma plane's padding row.
    const int top = y % 2 == 0 ? y : y - 1;
    const std::uint8_t* first = pair_rows_.data();
    kernels::rgb_rows_to_yuv420(first, y % 2 == 0 ? first : first + 3 * pair_stride_, pair_stride_,
                                w, luma_row(top), luma_row(top + 1),
                                yuv_.cb.data() + chroma_offset(top),
                                yuv_.cr.data() + chroma_offset(top));
    return made(y, 1);
  });
  return yuv_;
}

template <class EmitRows>
void HalfSizeLanczos::resample(std::span<const std::uint8_t> bgra, int width, int height,
                               EmitRows emit_rows) {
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
  source_ = bgra.data();
  next_row_ = vertical_.first[0];
  rows_before_flat_search_ = 0;
  for (int y = 0; y < out_height_; y += emit_rows(y)) {
  }
}

const std::int16_t* const* HalfSizeLanczos::taps_of(int y, int extra) {
  const int first = vertical_.first[y];
  const int count = vertical_.count[y] + extra;
  const std::size_t row_bytes = std::size_t(in_width_) * 4;
  // Each row fetches one this far ahead, far enough that it arrives in time while the vertical
  // pass and the JPEG bands in between read no source: with the next row instead, frames took
  // 3 % longer, and 10 % longer while other machines on the host were busy with memory.
  constexpr int kFetchRowsAhead = 4;
  // A frame out of every cache is out of the TLB as well, and the prefetches did not make up for
  // that: with the frame in 2 MB pages, or with each of its pages read (a demand read, which
  // walks the page tables) this many rows before the prefetches reach it, a cold 1920x1080 frame
  // took 20 % less time (photo) and 6 % less (desktop) on a calm host.
  constexpr int kTouchRowsAhead = 2 * kFetchRowsAhead;
  // A read that misses every cache holds up all work after it until it is in. So the line each
  // read takes is fetched as many rows again before, which makes the read a hit where prefetches
  // walk the page tables: on an AMD Zen 3 a cold frame took 2 to 5 % less time, a warm one 1 to
  // 2 %. The reads stay for processors whose prefetches bring no translation, as on the Zen 4
  // above, where the row's own prefetches had not.
  constexpr int kPrefetchPagesRowsAhead = 2 * kTouchRowsAhead;
  for (; next_row_ < first + count; ++next_row_) {
    const std::uint8_t* row = source_ + next_row_ * row_bytes;
    const bool fetch = next_row_ + kFetchRowsAhead < in_height_;
    if (next_row_ + kTouchRowsAhead < in_height_) {
      touch_pages(row + kTouchRowsAhead * row_bytes, row_bytes);
    }
    if (next_row_ + kPrefetchPagesRowsAhead < in_height_) {
      prefetch_pages(row + kPrefetchPagesRowsAhead * row_bytes, row_bytes);
    }
    resample_row(row, fetch ? row + kFetchRowsAhead * row_bytes : nullptr, ring_slot(next_row_));
  }
  for (int t = 0; t < count; ++t) {
    row_pointers_[t] = ring_slot(first + t);
  }
  return row_pointers_.data();
}

void HalfSizeLanczos::prepare(int width, int height) {
  horizontal_ = lanczos_axis_weights(width, width / 2);
  horizontal_in_fours_ = in_groups_of_four(horizontal_);
  vertical_ = lanczos_axis_weights(height, height / 2);
  in_width_ = width;
  in_height_ = height;
  out_width_ = width / 2;
  out_height_ = height / 2;
  allocate_outputs();

  // Outputs [fast_begin_, fast_end_) of a row and output rows [pair_begin_, pair_end_) take the
  // fast kernels; the vertical one blends two rows at a time, so the ring holds two rows more.
  const OutputSpan fast = width % 2 == 0 ? interior_span(horizontal_, out_width_) : OutputSpan{};
  fast_begin_ = fast.begin;
  fast_end_ = fast.end;
  edge_weights_.clear();
  if (fast_begin_ < fast_end_) {
    const std::int32_t* weights = horizontal_.weights_of(fast_begin_);
    fast_weights_.assign(weights, weights + kHalfTaps);
    if (!spread_over_window(horizontal_, 0, fast_begin_, 0, edge_weights_) ||
        !spread_over_window(horizontal_, fast_end_, out_width_, width - kernels::kEdgeWindow,
                            edge_weights_)) {
      edge_weights_.clear();
    }
  }
  const OutputSpan pairs = interior_span(vertical_, out_height_);
  pair_begin_ = pairs.begin;
  pair_end_ = pairs.end;
  if (pair_begin_ < pair_end_) {
    const std::int32_t* weights = vertical_.weights_of(pair_begin_);
    pair_weights_.assign(weights, weights + kHalfTaps);
  }
  ring_rows_ = vertical_.taps + 2;

  split_stride_ = spread_stride(std::size_t(out_width_) + kernels::kOverrun);
  // The fast kernel starts at output 0 so that its stores and some of its loads are aligned;
  // from there it reads a few samples before the first plane.
  split_.assign(split_stride_ * 6, kernels::kOverrun);
  flat_blocks_.assign(std::size_t(width / kernels::kMinFlatBlock) + 3, kernels::kNotFlat);
  plane_stride_ = spread_stride(std::size_t(out_width_) + kernels::kOverrun);
  ring_.assign(plane_stride_ * 3 * std::size_t(ring_rows_));
  row_pointers_.assign(std::size_t(ring_rows_), nullptr);
}

void HalfSizeLanczos::allocate_outputs() {
  rgb_.width = out_width_;
  rgb_.height = out_height_;
  rgb_.pixels.assign(std::size_t(out_width_) * out_height_ * 3, 0);

  // Room for a vector past each row: the kernels store whole vectors.
  const auto padded = [](int n) { return (n + int(kernels::kOverrun) + 63) / 64 * 64; };
  yuv_.width = out_width_;
  yuv_.height = out_height_;
  yuv_.luma_stride = padded(out_width_);
  yuv_.chroma_stride = padded((out_width_ + 1) / 2);
  const std::size_t chroma_rows = std::size_t(out_height_ + 1) / 2;
  yuv_.luma.assign(std::size_t(yuv_.luma_stride) * chroma_rows * 2, 0);
  yuv_.cb.assign(std::size_t(yuv_.chroma_stride) * chroma_rows, 0);
  yuv_.cr.assign(std::size_t(yuv_.chroma_stride) * chroma_rows, 0);
  pair_stride_ = std::size_t(padded(out_width_ + 1)) + kernels::kOverrun;
  pair_rows_.assign(pair_stride_ * 6);
}

void HalfSizeLanczos::resample_row(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch,
                                   std::int16_t* planes) {
  const auto any = [&](int begin, int end) {
    const AxisWeights& axis = horizontal_in_fours_;
    kernels::resample_row_any(bgra_row, axis.first.data(), axis.count.data(), axis.weights.data(),
                              axis.taps, begin, end, planes, plane_stride_);
  };
  if (fast_begin_ == fast_end_) {
    any(0, out_width_);
  } else {
    // Blocks of one colour spare the horizontal pass its arithmetic, but looking for them costs
    // the split a seventh to a quarter of its time and the pass a test a vector. A row without any
    // (a photo, a gradient) is mostly followed by more, so the next few rows do not look, which
    // changes nothing but the time.
    constexpr int kRowsWithoutFlatSearch = 7;
    std::uint32_t* flat = rows_before_flat_search_ == 0 ? flat_blocks_.data() + 1 : nullptr;
    const bool found_flat =
        kernels::split_even_odd(bgra_row, in_width_, split_.data(), split_stride_, flat);
    if (flat == nullptr) {
      --rows_before_flat_search_;
    } else if (!found_flat) {
      rows_before_flat_search_ = kRowsWithoutFlatSearch;
    }
    // The fast kernel writes whole vectors before fast_begin_ and past fast_end_; the edge
    // outputs overwrite them after.
    kernels::halve_row_symmetric(split_.data(), split_stride_, found_flat ? flat : nullptr,
                                 fast_weights_.data(), 0, fast_end_, planes, plane_stride_,
                                 row_to_fetch, std::size_t(in_width_) * 4);
    if (edge_weights_.empty()) {
      any(0, fast_begin_);
      any(fast_end_, out_width_);
    } else {
      kernels::resample_edge(bgra_row, edge_weights_.data(), fast_begin_, planes, plane_stride_);
      kernels::resample_edge(
          bgra_row + 4 * std::size_t(in_width_ - kernels::kEdgeWindow),
          edge_weights_.data() + std::size_t(fast_begin_) * kernels::kEdgeWindow * 4,
          out_width_ - fast_end_, planes + fast_end_, plane_stride_);
    }
  }
  if (out_width_ % 2 == 1) {
    // Chroma pairs an odd last column with itself: the vertical pass then makes that column
    // twice, without a case of its own.
    for (int c = 0; c < 3; ++c) {
      planes[c * plane_stride_ + out_width_] = planes[c * plane_stride_ + out_width_ - 1];
    }
  }
}

std::int16_t* HalfSizeLanczos::ring_slot(int row) {
  return ring_.data() + std::size_t(row % ring_rows_) * plane_stride_ * 3;
}

}  // namespace zovan::screen
