#include "screen/frame_encoder.h"

#include "net/engine_io/base64.h"

namespace zovan::screen {

std::string_view FrameEncoder::encode(const platform::CapturedImage& image) {
  return to_text(compress(resize(image)));
}

const Yuv420Image& FrameEncoder::resize(const platform::CapturedImage& image) {
  return resizer_.resize_to_yuv420(image.pixels, image.width, image.height);
}

std::span<const std::uint8_t> FrameEncoder::compress(const Yuv420Image& half) {
  return jpeg_.encode(half);
}

std::string_view FrameEncoder::to_text(std::span<const std::uint8_t> jpeg) {
  net::engine_io::base64_encode(jpeg, text_);
  return text_;
}

}  // namespace zovan::screen
