#include "shell/fallback_tray_image.h"

#include <array>

namespace zovan::shell {
namespace {

constexpr int image_side = 64;
constexpr int square_first = 16;
constexpr int square_last = 48;  // included, so the square is 33 pixels wide
constexpr std::array<std::uint8_t, 3> background{0x0F, 0x17, 0x2A};
constexpr std::array<std::uint8_t, 3> square{0x38, 0xBD, 0xF8};

bool in_square(int x, int y) {
  return x >= square_first && x <= square_last && y >= square_first && y <= square_last;
}

}  // namespace

RgbImage make_fallback_tray_image() {
  RgbImage image{image_side, image_side, {}};
  image.pixels.reserve(static_cast<std::size_t>(image_side) * image_side * 3);
  for (int y = 0; y < image_side; ++y) {
    for (int x = 0; x < image_side; ++x) {
      const auto& colour = in_square(x, y) ? square : background;
      image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
    }
  }
  return image;
}

}  // namespace zovan::shell
