#pragma once

#include <cstdint>
#include <span>

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// Whether the rows of `image` already hold blue, green, red and one unused byte per pixel, as
// a 24- or 32-bit TrueColor screen on a little-endian server delivers them.
bool is_bgra_layout(const XImage& image);

// Writes `image` into a BGRA picture `picture_width` pixels wide with rows back to back, its top
// left pixel landing at column `x`, row `y`. Converts any other TrueColor layout (16-bit,
// big-endian servers) through the image's colour masks. The image must fit inside the picture.
void copy_as_bgra(const XImage& image, std::span<std::uint8_t> picture, int picture_width, int x,
                  int y);

// Copies `piece` into the pixel memory of `picture`, its top left pixel landing at column `x`,
// row `y`; both in the layout is_bgra_layout accepts, the piece inside the picture.
void paste_bgra(const XImage& piece, const XImage& picture, int x, int y);

}  // namespace zovan::platform::x11
