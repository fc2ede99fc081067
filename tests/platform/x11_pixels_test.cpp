#include "platform/x11/x11_pixels.h"

#include <X11/Xutil.h>

// Xlib's None and Bool macros collide with GoogleTest names; these tests need neither.
#undef None
#undef Bool

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace zovan::platform::x11 {
namespace {

struct Layout {
  const char* name;
  int depth;
  int bits_per_pixel;
  int byte_order;
  unsigned long red_mask, green_mask, blue_mask;
  // Two pixels as the server stores them: pure-ish orange and a dark teal.
  std::array<unsigned long, 2> pixels;
  std::array<std::uint8_t, 8> bgra;  // what they must become
};

// A 2x1 ZPixmap image in `layout`, built without a server.
XImage make_image(const Layout& layout, std::vector<char>& memory) {
  XImage image{};
  image.width = 2;
  image.height = 1;
  image.format = ZPixmap;
  image.byte_order = layout.byte_order;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = layout.byte_order;
  image.bitmap_pad = 32;
  image.depth = layout.depth;
  image.bits_per_pixel = layout.bits_per_pixel;
  image.bytes_per_line = 8;
  image.red_mask = layout.red_mask;
  image.green_mask = layout.green_mask;
  image.blue_mask = layout.blue_mask;
  memory.assign(8, 0);
  image.data = memory.data();
  EXPECT_TRUE(XInitImage(&image));
  for (int x = 0; x < 2; ++x) XPutPixel(&image, x, 0, layout.pixels[x]);
  return image;
}

TEST(CopyAsBgra, ConvertsEveryTrueColorLayoutIntoPlace) {
  const Layout layouts[] = {
      {"24-bit little-endian",
       24,
       32,
       LSBFirst,
       0xff0000,
       0xff00,
       0xff,
       {0xff8000, 0x104050},
       {0x00, 0x80, 0xff, 0, 0x50, 0x40, 0x10, 0}},
      {"24-bit big-endian",
       24,
       32,
       MSBFirst,
       0xff0000,
       0xff00,
       0xff,
       {0xff8000, 0x104050},
       {0x00, 0x80, 0xff, 0, 0x50, 0x40, 0x10, 0}},
      {"16-bit 5-6-5",
       16,
       16,
       LSBFirst,
       0xf800,
       0x07e0,
       0x001f,
       {0xf800 | (32 << 5), (2 << 11) | (16 << 5) | 10},
       {0x00, 0x82, 0xff, 0, 0x52, 0x41, 0x10, 0}},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::vector<char> memory;
    const XImage image = make_image(layout, memory);
    EXPECT_EQ(is_bgra_layout(image), layout.bits_per_pixel == 32 && layout.byte_order == LSBFirst);
    // A 4x3 picture with the image landing on its middle row, one column in.
    std::vector<std::uint8_t> picture(4 * 3 * 4, 0xee);
    copy_as_bgra(image, picture, 4, 1, 1);
    for (std::size_t i = 0; i < picture.size(); ++i) {
      const std::size_t first = (1 * 4 + 1) * 4;
      const bool inside = i >= first && i < first + 8;
      const int expected = inside ? layout.bgra[i - first] : 0xee;
      // The fourth byte carries nothing; only the converting path is held to zero there.
      if (inside && (i - first) % 4 == 3 && is_bgra_layout(image)) continue;
      EXPECT_EQ(picture[i], expected) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace zovan::platform::x11
