#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen/yuv420_image.h"

namespace zovan::screen {

// Quality of every streamed frame on the IJG 1..100 scale.
inline constexpr int kFrameJpegQuality = 35;

// Encodes YCbCr 4:2:0 images as baseline JFIF through TurboJPEG, into one buffer kept from frame
// to frame. Taking planes skips TurboJPEG's own colour conversion and downsampling, which the
// resize does on the way out for less. One instance per thread.
class JpegEncoder {
 public:
  JpegEncoder();  // throws std::runtime_error when TurboJPEG cannot start
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // The JPEG bytes of `image`, valid until the next call. Throws std::runtime_error with
  // TurboJPEG's reason when encoding fails.
  std::span<const std::uint8_t> encode(const Yuv420Image& image);

 private:
  void* handle_ = nullptr;  // tjhandle
  std::vector<std::uint8_t> buffer_;
};

}  // namespace zovan::screen
