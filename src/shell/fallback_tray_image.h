#pragma once

#include <cstdint>
#include <vector>

namespace zovan::shell {

// An 8-bit RGB image, rows top to bottom, three bytes per pixel, no row padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The tray image used when zovan_logo.ico cannot be read: 64x64 #0F172A with a #38BDF8 square
// from (16,16) to (48,48), both corners included.
RgbImage make_fallback_tray_image();

}  // namespace zovan::shell
