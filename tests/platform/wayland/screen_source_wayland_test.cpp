// The Wayland grabber on a headless sway (tests/support/wayland-desktop) whose two outputs the
// tests' window fills with the colours below (see CMakeLists.txt).
#include <cstdint>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/wayland/wayland_desktop.h"

namespace zovan::platform::wayland {
namespace {

using ::testing::HasSubstr;

struct Rgb {
  int r, g, b;
};
constexpr Rgb first_colour{0xdc, 0x28, 0x28};
constexpr Rgb second_colour{0x28, 0xc8, 0x5a};

// Whether every pixel of `image` is `colour`.
::testing::AssertionResult filled_with(const CapturedImage& image, Rgb colour) {
  const auto count = static_cast<std::size_t>(image.width) * image.height;
  if (image.pixels.size() != count * 4) return ::testing::AssertionFailure() << "size";
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = image.pixels.data() + i * 4;
    if (p[2] != colour.r || p[1] != colour.g || p[0] != colour.b) {
      return ::testing::AssertionFailure()
             << "pixel " << i << " is " << int{p[2]} << "," << int{p[1]} << "," << int{p[0]};
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(WaylandScreenSource, ListsTheDesktopThenEachOutputInOrder) {
  const auto source = open_wayland_screen_source();
  const MonitorList expected{{0, 0, 3840, 1080}, {0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
  EXPECT_EQ(source->monitors(), expected);
}

TEST(WaylandScreenSource, GrabsWholeOutputsAndRegionsWithinOne) {
  const auto source = open_wayland_screen_source();
  struct Case {
    CaptureRegion region;
    Rgb colour;
  };
  // Sizes change from grab to grab, so the shared buffer is made anew and kept in turn.
  const Case cases[] = {
      {{0, 0, 1920, 1080}, first_colour},     {{1920, 0, 1920, 1080}, second_colour},
      {{2000, 100, 64, 32}, second_colour},   {{10, 1000, 33, 80}, first_colour},
      {{1920, 0, 1920, 1080}, second_colour},
  };
  for (const auto& c : cases) {
    const CapturedImage image = source->grab(c.region);
    EXPECT_EQ(image.width, c.region.width);
    EXPECT_EQ(image.height, c.region.height);
    EXPECT_TRUE(filled_with(image, c.colour)) << c.region.left << "," << c.region.top;
    EXPECT_FALSE(image.unchanged);
  }
}

TEST(WaylandScreenSource, RefusesRegionsNoOutputHolds) {
  const auto source = open_wayland_screen_source();
  struct Case {
    CaptureRegion region;
    const char* message;
  };
  const Case cases[] = {
      {{1900, 0, 64, 64}, "no monitor of the Wayland desktop holds it"},
      {{-10, 0, 64, 64}, "no monitor of the Wayland desktop holds it"},
      {{0, 0, 0, 10}, "at least 1 pixel"},
  };
  for (const auto& c : cases) {
    try {
      source->grab(c.region);
      ADD_FAILURE() << "grabbed " << c.region.left << "," << c.region.top;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
  // The grabber is still good after each refusal.
  EXPECT_TRUE(filled_with(source->grab({0, 0, 16, 16}), first_colour));
}

TEST(WaylandScreenSource, NamesTheSocketItCouldNotReach) {
  const char* saved = std::getenv("WAYLAND_DISPLAY");
  const std::string session = saved != nullptr ? saved : "";
  setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9", 1);
  try {
    open_wayland_screen_source();
    ADD_FAILURE() << "connected";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("cannot connect to the Wayland compositor "
                                        "'/nonexistent/wayland-9'"));
  }
  setenv("WAYLAND_DISPLAY", session.c_str(), 1);
}

}  // namespace
}  // namespace zovan::platform::wayland
