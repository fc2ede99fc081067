#include "shell/fallback_tray_image.h"

#include <gtest/gtest.h>

namespace zovan::shell {
namespace {

using Rgb = std::array<int, 3>;

Rgb pixel(const RgbImage& image, int x, int y) {
  const auto at = static_cast<std::size_t>((y * image.width + x) * 3);
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

constexpr Rgb dark{15, 23, 42};
constexpr Rgb light{56, 189, 248};

TEST(FallbackTrayImage, IsDarkWithAnInclusiveLightSquare) {
  const RgbImage image = make_fallback_tray_image();
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 64);
  ASSERT_EQ(image.pixels.size(), 64u * 64u * 3u);

  // Both corners belong to the square; one step beyond them does not.
  const struct {
    int x, y;
    Rgb colour;
  } probes[] = {{0, 0, dark},    {63, 63, dark},  {15, 16, dark},  {16, 15, dark},
                {16, 16, light}, {48, 48, light}, {16, 48, light}, {48, 16, light},
                {32, 32, light}, {49, 48, dark},  {48, 49, dark},  {49, 49, dark}};
  for (const auto& probe : probes) {
    EXPECT_EQ(pixel(image, probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
  }

  int light_pixels = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const Rgb colour = pixel(image, x, y);
      ASSERT_TRUE(colour == dark || colour == light) << x << "," << y;
      light_pixels += colour == light;
    }
  }
  EXPECT_EQ(light_pixels, 33 * 33);
}

}  // namespace
}  // namespace zovan::shell
