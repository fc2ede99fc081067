#include "platform/x11/x11_pixels.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include <X11/Xutil.h>

namespace zovan::platform::x11 {
namespace {

// Turns one colour channel, selected by `mask`, into 0..255 whatever its width.
class Channel {
 public:
  explicit Channel(unsigned long mask)
      : mask_(mask),
        shift_(mask == 0 ? 0 : std::countr_zero(mask)),
        max_(mask == 0 ? 0 : mask >> shift_) {}

  std::uint8_t operator()(unsigned long pixel) const {
    if (max_ == 0) return 0;
    const unsigned long value = (pixel & mask_) >> shift_;
    return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
  }

 private:
  unsigned long mask_;
  int shift_;
  unsigned long max_;
};

std::size_t offset(int picture_width, int column, int row) {
  return (static_cast<std::size_t>(row) * static_cast<std::size_t>(picture_width) +
          static_cast<std::size_t>(column)) *
         4;
}

void convert_through_masks(const XImage& image, std::span<std::uint8_t> picture, int picture_width,
                           int x, int y) {
  // XGetPixel takes a non-const image only because its function table is not const-correct.
  auto* source = const_cast<XImage*>(&image);
  const Channel red(image.red_mask), green(image.green_mask), blue(image.blue_mask);
  for (int row = 0; row < image.height; ++row) {
    std::uint8_t* out = picture.data() + offset(picture_width, x, y + row);
    for (int column = 0; column < image.width; ++column, out += 4) {
      const unsigned long pixel = XGetPixel(source, column, row);
      out[0] = blue(pixel);
      out[1] = green(pixel);
      out[2] = red(pixel);
      out[3] = 0;
    }
  }
}

}  // namespace

bool is_bgra_layout(const XImage& image) {
  return image.format == ZPixmap && image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
         image.red_mask == 0xff0000 && image.green_mask == 0x00ff00 && image.blue_mask == 0x0000ff;
}

void copy_as_bgra(const XImage& image, std::span<std::uint8_t> picture, int picture_width, int x,
                  int y) {
  if (!is_bgra_layout(image)) {
    convert_through_masks(image, picture, picture_width, x, y);
    return;
  }
  const auto row_bytes = static_cast<std::size_t>(image.width) * 4;
  for (int row = 0; row < image.height; ++row) {
    const char* in = image.data + static_cast<std::size_t>(row) * image.bytes_per_line;
    std::memcpy(picture.data() + offset(picture_width, x, y + row), in, row_bytes);
  }
}

void paste_bgra(const XImage& piece, const XImage& picture, int x, int y) {
  const auto row_bytes = static_cast<std::size_t>(piece.width) * 4;
  for (int row = 0; row < piece.height; ++row) {
    std::memcpy(picture.data + static_cast<std::size_t>(y + row) * picture.bytes_per_line +
                    static_cast<std::size_t>(x) * 4,
                piece.data + static_cast<std::size_t>(row) * piece.bytes_per_line, row_bytes);
  }
}

}  // namespace zovan::platform::x11
