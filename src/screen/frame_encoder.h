#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_source.h"
#include "screen/half_size_lanczos.h"
#include "screen/jpeg_encoder.h"

namespace zovan::screen {

// One captured frame to the text the phone shows: half size with Lanczos, JPEG at quality 35,
// base64. Keeps every buffer from one frame to the next. One instance per thread.
//
// A frame that says where it differs from the one encoded last (same size, nothing failed in
// between) is remade only there: the resize makes only the output rows those rectangles reach,
// the JPEG stage transforms only the bands of 16 rows those touch and keeps the others'
// coefficients, and the whole image is entropy coded again. The bytes are the same as a full
// encode's.
class FrameEncoder {
 public:
  // The base64 text of the frame's JPEG, valid until the next call. Throws std::runtime_error
  // when the frame has no pixels at half size or encoding fails.
  std::string_view encode(const platform::CapturedImage& image);

  // The stages one by one, for benchmarks: each works on the previous one's result. The next
  // encode after them is a full one.
  const Yuv420Image& resize(const platform::CapturedImage& image);
  std::span<const std::uint8_t> compress(const Yuv420Image& half);
  std::string_view to_text(std::span<const std::uint8_t> jpeg);

 private:
  struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };

  // Whether `image` can be remade from the last frame encoded in the places it names.
  bool follows_last(const platform::CapturedImage& image) const;

  HalfSizeLanczos resizer_;
  JpegEncoder jpeg_;
  std::string text_;
  std::optional<Size> last_;  // of the frame whose text text_ holds, when encode made it
  std::vector<OutputSpan> rows_;
};

}  // namespace zovan::screen
