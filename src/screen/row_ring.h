#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "screen/aligned_buffer.h"
#include "screen/half_size_plan.h"

namespace zovan::screen {

// The horizontally resampled rows of one frame that the vertical pass still needs: a slot per
// vertical tap and two more, each row made once, in order, as the outputs first ask for it.
// Also fetches the source rows ahead of the horizontal pass. One instance per thread.
class RowRing {
 public:
  // Sizes the buffers for `plan`'s frames.
  void prepare(std::shared_ptr<const HalfSizePlan> plan);

  // Starts on a frame of the prepared size, read in place until the next start, of whose rows
  // only the outputs of `columns` are needed (all when it is empty). A part of a row must begin
  // on a multiple of 64 and lie inside the plan's `halved` span.
  void start(const std::uint8_t* bgra, OutputSpan columns = {});

  // The resampled input rows of output row y and `extra` rows after them, made as far as they
  // are not yet: rows[t] is vertical.first[y] + t. Valid until the next call. Calls go down the
  // frame; rows between two calls' windows are skipped.
  const std::int16_t* const* inputs_of(int y, int extra);

  // Elements between the red, green and blue planes of a row.
  std::size_t stride() const { return stride_; }

 private:
  void make_row(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch,
                std::int16_t* planes);
  void halve(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch, std::int16_t* planes);
  void halve_part(const std::uint8_t* bgra_row, const std::uint8_t* row_to_fetch,
                  std::int16_t* planes);
  void resample_any(const std::uint8_t* bgra_row, int begin, int end, std::int16_t* planes) const;
  std::int16_t* slot(int row) { return rows_.data() + std::size_t(row % slots_) * stride_ * 3; }

  std::shared_ptr<const HalfSizePlan> plan_;
  std::size_t stride_ = 0;
  int slots_ = 0;
  AlignedBuffer<std::int16_t> rows_;
  std::vector<const std::int16_t*> inputs_;
  // split_even_odd's samples of the row being made, and which of its blocks are of one colour
  // (from block -1).
  std::size_t split_stride_ = 0;
  AlignedBuffer<std::int16_t> split_;
  std::vector<std::uint32_t> flat_blocks_;
  // Rows made before the flat-block search is tried again, after a row that had no such block.
  int rows_before_flat_search_ = 0;
  // The frame, the outputs of its rows to make, and its next input row to resample.
  const std::uint8_t* source_ = nullptr;
  OutputSpan columns_;
  int next_row_ = 0;
};

}  // namespace zovan::screen
