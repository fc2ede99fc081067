#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "screen/aligned_buffer.h"
#include "screen/lanczos_weights.h"
#include "screen/yuv420_image.h"

namespace zovan::screen {

// Packed 8-bit RGB, rows top to bottom, width * 3 bytes each with no gap.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Halves BGRA images with Lanczos-3, byte for byte as Pillow's
// Image.resize((w // 2, h // 2), Image.LANCZOS) of the same image read as RGB from "BGRX".
// Keeps its weights and buffers from one frame to the next; weights are rebuilt only when the
// size changes. One instance per thread.
class HalfSizeLanczos {
 public:
  // `bgra` holds width * height pixels of 4 bytes (blue, green, red, unused). The result stays
  // valid until the next call. Throws std::runtime_error when half of either side is 0 pixels
  // or `bgra` is too short.
  const RgbImage& resize(std::span<const std::uint8_t> bgra, int width, int height);

  // The same pixels converted to JFIF YCbCr 4:2:0 planes, for the JPEG encoder. Same failures.
  // `rows_ready(planes, n)`, when given, hears as the planes fill that luma rows [0, n) and their
  // chroma rows are final, so a consumer can take them while they are still in cache.
  using RowsReady = std::function<void(const Yuv420Image&, int)>;
  const Yuv420Image& resize_to_yuv420(std::span<const std::uint8_t> bgra, int width, int height,
                                      const RowsReady& rows_ready = {});

 private:
  // Runs both passes: `emit_rows(y)` makes output row y onwards (its inputs from taps_of) and
  // returns how many rows it made.
  template <class EmitRows>
  void resample(std::span<const std::uint8_t> bgra, int width, int height, EmitRows emit_rows);
  // The horizontally resampled input rows of output row y and `extra` rows after them, made as
  // far as they are not yet.
  const std::int16_t* const* taps_of(int y, int extra);
  void prepare(int width, int height);
  void allocate_outputs();
  void resample_row(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch,
                    std::int16_t* planes);
  std::int16_t* ring_slot(int row);

  int in_width_ = 0;
  int in_height_ = 0;
  int out_width_ = 0;
  int out_height_ = 0;
  AxisWeights horizontal_;
  AxisWeights vertical_;
  // horizontal_ over windows of whole groups of four inputs, for the general kernel.
  AxisWeights horizontal_in_fours_;
  // Outputs [fast_begin_, fast_end_) of a row share one set of 2:1 weights.
  int fast_begin_ = 0;
  int fast_end_ = 0;
  std::vector<std::int32_t> fast_weights_;
  // The outputs either side of them, each side's from the row's first or last kEdgeWindow
  // pixels, with weights spread to the window's bytes (resample_edge); empty where they do not
  // fit those windows, and the general kernel takes them.
  std::vector<std::int32_t> edge_weights_;
  // Output rows [pair_begin_, pair_end_) share one set of 2:1 weights.
  int pair_begin_ = 0;
  int pair_end_ = 0;
  std::vector<std::int32_t> pair_weights_;
  std::size_t split_stride_ = 0;
  AlignedBuffer<std::int16_t> split_;
  // Which blocks of the split row are of one colour, from block -1.
  std::vector<std::uint32_t> flat_blocks_;
  // Rows the split makes before it looks for such blocks again, after a row that had none.
  int rows_before_flat_search_ = 0;
  // Horizontally resampled rows still needed by the vertical pass: a slot per tap and two more.
  std::size_t plane_stride_ = 0;
  int ring_rows_ = 0;
  AlignedBuffer<std::int16_t> ring_;
  // The frame being resized and its next input row to resample horizontally.
  const std::uint8_t* source_ = nullptr;
  int next_row_ = 0;
  std::vector<const std::int16_t*> row_pointers_;
  RgbImage rgb_;
  // Two planar output rows waiting to become luma and chroma.
  std::size_t pair_stride_ = 0;
  AlignedBuffer<std::uint8_t> pair_rows_;
  Yuv420Image yuv_;
};

}  // namespace zovan::screen
