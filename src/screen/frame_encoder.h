#pragma once

#include <string>
#include <string_view>

#include "platform/screen_source.h"
#include "screen/half_size_lanczos.h"
#include "screen/jpeg_encoder.h"

namespace zovan::screen {

// One captured frame to the text the phone shows: half size with Lanczos, JPEG at quality 35,
// base64. Keeps every buffer from one frame to the next. One instance per thread.
class FrameEncoder {
 public:
  // The base64 text of the frame's JPEG, valid until the next call. Throws std::runtime_error
  // when the frame has no pixels at half size or encoding fails.
  std::string_view encode(const platform::CapturedImage& image);

  // The stages one by one, for benchmarks: each works on the previous one's result.
  const Yuv420Image& resize(const platform::CapturedImage& image);
  std::span<const std::uint8_t> compress(const Yuv420Image& half);
  std::string_view to_text(std::span<const std::uint8_t> jpeg);

 private:
  HalfSizeLanczos resizer_;
  JpegEncoder jpeg_;
  std::string text_;
};

}  // namespace zovan::screen
