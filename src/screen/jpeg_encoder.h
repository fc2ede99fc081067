#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "screen/half_size_plan.h"
#include "screen/yuv420_image.h"

namespace zovan::screen {

// Quality of every streamed frame on the IJG 1..100 scale.
inline constexpr int frame_jpeg_quality = 35;

// Luma rows of one row of 4:2:0 MCUs: the unit the rows are transformed and kept in.
inline constexpr int jpeg_band_rows = 16;

// Encodes YCbCr 4:2:0 images as baseline JFIF with libjpeg-turbo, into one buffer kept from frame
// to frame. Taking planes skips the library's own colour conversion and downsampling, which the
// resize does on the way out for less; the transform and quantiser are our own SIMD ones
// (dct_kernels.h), the Huffman coder and the markers the library's. Rows can be handed over
// while they are being made, so each band of 16 is transformed while it is still in cache.
// One instance per thread.
class JpegEncoder {
 public:
  JpegEncoder();
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // The JPEG bytes of `image`, valid until the next call. Throws std::runtime_error with the
  // library's reason when encoding fails.
  std::span<const std::uint8_t> encode(const Yuv420Image& image);

  // The same in steps: start a frame of the image's size (dropping any unfinished one), say
  // each time how many luma rows from the top are final (their chroma rows too; the count only
  // grows, up to the height), and finish once all are. `image` is the same object throughout.
  void start(const Yuv420Image& image);
  void rows_ready(const Yuv420Image& image, int rows);
  std::span<const std::uint8_t> finish();

  // Whether the coefficients of the last frame finished are kept for frames of this size, so
  // that start_changed can take one.
  bool keeps_frame_of(int width, int height) const;
  // As start, for a frame that differs from the last one finished only in the luma rows of
  // `changed` (sorted, disjoint): only the bands those reach are transformed as their rows are
  // said to be ready, the others keep the last frame's coefficients. Where keeps_frame_of is
  // false for the image's size, every band is transformed, as by start.
  void start_changed(const Yuv420Image& image, std::span<const OutputSpan> changed);

 private:
  void start_frame(const Yuv420Image& image, std::span<const OutputSpan> changed, bool partial);

  struct Codec;
  std::unique_ptr<Codec> codec_;
};

}  // namespace zovan::screen
