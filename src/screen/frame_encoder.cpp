#include "screen/frame_encoder.h"

#include "core/base64.h"

namespace zovan::screen {

std::string_view FrameEncoder::encode(const platform::CapturedImage& image) {
  // Each band of rows goes to the JPEG encoder as soon as the resize has made it, while it is
  // still in cache, instead of the whole planes after.
  bool started = false;
  resizer_.resize_to_yuv420(image.pixels, image.width, image.height,
                            [&](const Yuv420Image& planes, int rows) {
                              if (!started) {
                                jpeg_.start(planes);
                                started = true;
                              }
                              jpeg_.rows_ready(planes, rows);
                            });
  return to_text(jpeg_.finish());
}

const Yuv420Image& FrameEncoder::resize(const platform::CapturedImage& image) {
  return resizer_.resize_to_yuv420(image.pixels, image.width, image.height);
}

std::span<const std::uint8_t> FrameEncoder::compress(const Yuv420Image& half) {
  return jpeg_.encode(half);
}

std::string_view FrameEncoder::to_text(std::span<const std::uint8_t> jpeg) {
  base64_encode(jpeg, text_);
  return text_;
}

}  // namespace zovan::screen
