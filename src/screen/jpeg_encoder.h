#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen/half_size_lanczos.h"

namespace zovan::screen {

// Quality of every streamed frame on the IJG 1..100 scale.
inline constexpr int kFrameJpegQuality = 35;

// Encodes RGB images as baseline JFIF with 4:2:0 chroma through TurboJPEG, into one buffer kept
// from frame to frame. One instance per thread.
class JpegEncoder {
 public:
  JpegEncoder();  // throws std::runtime_error when TurboJPEG cannot start
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // The JPEG bytes of `image`, valid until the next call. Throws std::runtime_error with
  // TurboJPEG's reason when encoding fails.
  std::span<const std::uint8_t> encode(const RgbImage& image);

 private:
  void* handle_ = nullptr;  // tjhandle
  std::vector<std::uint8_t> buffer_;
};

}  // namespace zovan::screen
