// The Wayland grabber on a headless sway (tests/support/wayland-desktop) whose two outputs the
// tests' window fills with the colours below (see CMakeLists.txt).
#include <cstdint>
#include <optional>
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

// Grabs `region` until a grab says nothing was drawn since the one before; that grab, if any.
std::optional<CapturedImage> grab_until_unchanged(ScreenSource& source,
                                                  const CaptureRegion& region) {
  CapturedImage before = source.grab(region);
  for (int i = 0; i < 5; ++i) {
    const CapturedImage image = source.grab(region);
    if (image.unchanged) {
      if (image.pixels.data() != before.pixels.data()) ADD_FAILURE() << "other pixels";
      return image;
    }
    before = image;
  }
  return std::nullopt;
}

TEST(WaylandScreenSource, SaysWhenNothingWasDrawnSinceItsLastGrab) {
  const auto source = open_wayland_screen_source();
  // The headless compositor draws the pointer into the output under it: here it rests on the
  // second output, in its far corner.
  const auto injector = open_wayland_input_injector();
  injector->move_relative(100000, 100000);
  const CaptureRegion output{0, 0, 1920, 1080};
  const auto still = grab_until_unchanged(*source, output);
  ASSERT_TRUE(still.has_value()) << "a still output never read as unchanged";
  EXPECT_TRUE(filled_with(*still, first_colour));
  // Another region, even within the same output, is read afresh.
  EXPECT_FALSE(source->grab({0, 0, 64, 64}).unchanged);
  // Something drawn is a change: the pointer, moved onto the output and off again.
  ASSERT_TRUE(grab_until_unchanged(*source, output).has_value());
  injector->move_relative(-3000, -500);
  EXPECT_FALSE(source->grab(output).unchanged);
  injector->move_relative(100000, 100000);
  EXPECT_FALSE(source->grab(output).unchanged);
  ASSERT_TRUE(grab_until_unchanged(*source, output).has_value());
  // However still the screen, it is read again now and then.
  int fresh = 0;
  for (int i = 0; i < 40; ++i) fresh += source->grab(output).unchanged ? 0 : 1;
  EXPECT_GE(fresh, 2);
  EXPECT_LE(fresh, 8);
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
