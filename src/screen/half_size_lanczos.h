#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "screen/aligned_buffer.h"
#include "screen/half_size_plan.h"
#include "screen/row_ring.h"
#include "screen/yuv420_image.h"

namespace zovan::screen {

// Halves BGRA images with Lanczos-3 into JFIF YCbCr 4:2:0 planes, from the same pixels as
// Pillow's Image.resize((w // 2, h // 2), Image.LANCZOS) of the image read as RGB from "BGRX".
// Keeps its plan and buffers from one frame to the next; the plan is rebuilt only when the size
// changes. One instance per thread.
class HalfSizeLanczos {
 public:
  // `rows_ready(planes, n)`, when given, hears as the planes fill that luma rows [0, n) and their
  // chroma rows are final, so a consumer can take them while they are still in cache.
  using RowsReady = std::function<void(const Yuv420Image&, int)>;

  // `bgra` holds width * height pixels of 4 bytes (blue, green, red, unused). The result stays
  // valid until the next call. Throws std::runtime_error when half of either side is 0 pixels
  // or `bgra` is too short.
  const Yuv420Image& resize_to_yuv420(std::span<const std::uint8_t> bgra, int width, int height,
                                      const RowsReady& rows_ready = {});

  // As resize_to_yuv420, but makes only the output rows of `rows` (sorted, disjoint, each
  // beginning on an even row and ending on one or at the height), and of those at least the
  // output columns of `columns` (all of them when it is empty); the planes' other samples keep
  // what the previous call for this size left there. `rows_ready` hears the rows from the top
  // that are final, counting the ones kept, after each pair made.
  const Yuv420Image& remake_rows(std::span<const std::uint8_t> bgra, int width, int height,
                                 std::span<const OutputSpan> rows, OutputSpan columns,
                                 const RowsReady& rows_ready);

  // The plan for frames of this size, which the next call for it uses. Throws
  // std::invalid_argument when half of either side is 0 pixels.
  const HalfSizePlan& plan_for(int width, int height);

 private:
  void prepare(int width, int height);
  // The output columns to make of `rows` for a change that reaches `columns`: those rounded out
  // to whole vectors where every row is a paired one clear of the edge kernels, else all.
  OutputSpan columns_to_make(std::span<const OutputSpan> rows, OutputSpan columns) const;
  // Makes output row y, and y + 1 with it where they are paired; returns the rows made.
  int make_rows(int y);
  std::uint8_t* luma_row(int y) { return yuv_.luma.data() + std::size_t(y) * yuv_.luma_stride; }

  std::shared_ptr<const HalfSizePlan> plan_;
  RowRing ring_;
  OutputSpan columns_;  // the output columns this frame makes
  std::vector<const std::int16_t*> shifted_inputs_;
  // Two planar output rows waiting to become luma and chroma.
  std::size_t pending_stride_ = 0;
  AlignedBuffer<std::uint8_t> pending_rows_;
  Yuv420Image yuv_;
};

// Throws std::runtime_error unless a width x height BGRA frame of `bytes` bytes has pixels left
// at half size.
void check_half_size_input(std::size_t bytes, int width, int height);

}  // namespace zovan::screen
