#include "screen/frame_encoder.h"

#include "core/base64.h"
#include "screen/rows_reached.h"

namespace zovan::screen {

bool FrameEncoder::follows_last(const platform::CapturedImage& image) const {
  return image.changed && last_ == Size{image.width, image.height} &&
         jpeg_.keeps_frame_of(image.width / 2, image.height / 2);
}

std::string_view FrameEncoder::encode(const platform::CapturedImage& image) {
  const bool partial = follows_last(image);
  last_.reset();  // until this frame is whole, neither the planes nor the text are one frame
  if (partial) {
    check_half_size_input(image.pixels.size(), image.width, image.height);
    rows_ = rows_reached(resizer_.plan_for(image.width, image.height).vertical, *image.changed,
                         jpeg_band_rows);
    if (rows_.empty()) {
      last_ = Size{image.width, image.height};
      return text_;  // nothing that shows at half size moved
    }
  }
  // Each band of rows goes to the JPEG encoder as soon as the resize has made it, while it is
  // still in cache, instead of the whole planes after.
  bool started = false;
  const auto rows_ready = [&](const Yuv420Image& planes, int rows) {
    if (!started) {
      if (partial) {
        jpeg_.start_changed(planes, rows_);
      } else {
        jpeg_.start(planes);
      }
      started = true;
    }
    jpeg_.rows_ready(planes, rows);
  };
  if (partial) {
    resizer_.remake_rows(
        image.pixels, image.width, image.height, rows_,
        columns_reached(resizer_.plan_for(image.width, image.height).horizontal, *image.changed),
        rows_ready);
  } else {
    resizer_.resize_to_yuv420(image.pixels, image.width, image.height, rows_ready);
  }
  base64_encode(jpeg_.finish(), text_);
  last_ = Size{image.width, image.height};
  return text_;
}

const Yuv420Image& FrameEncoder::resize(const platform::CapturedImage& image) {
  last_.reset();
  return resizer_.resize_to_yuv420(image.pixels, image.width, image.height);
}

std::span<const std::uint8_t> FrameEncoder::compress(const Yuv420Image& half) {
  last_.reset();
  return jpeg_.encode(half);
}

std::string_view FrameEncoder::to_text(std::span<const std::uint8_t> jpeg) {
  last_.reset();
  base64_encode(jpeg, text_);
  return text_;
}

}  // namespace zovan::screen
