#include "platform/x11/screen_source_x11.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "x_desk.h"

namespace zovan::platform {

void PrintTo(const CaptureRegion& r, std::ostream* out) {
  *out << r.width << "x" << r.height << " at " << r.left << "," << r.top;
}

namespace x11 {

void PrintTo(PixelTransfer transfer, std::ostream* out) {
  *out << (transfer == PixelTransfer::requests_only ? "requests only" : "shared memory");
}

namespace {

using ::testing::HasSubstr;
using zovan::testing::ExtraMonitor;
using zovan::testing::ScopedEnv;
using zovan::testing::XDesk;

constexpr std::uint32_t background = 0x203040;
constexpr std::uint32_t on_first = 0xc01020;
constexpr std::uint32_t on_second = 0x10c080;
constexpr std::uint32_t black = 0x000000;

// The colour of pixel (x, y) of a grab, as 0xRRGGBB; the unused fourth byte is left out.
std::uint32_t rgb_at(const CapturedImage& image, int x, int y) {
  const auto at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return std::uint32_t{image.pixels[at + 2]} << 16 | std::uint32_t{image.pixels[at + 1]} << 8 |
         image.pixels[at];
}

std::string hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", rgb);
  return text;
}

class X11ScreenSourceTest : public ::testing::TestWithParam<PixelTransfer> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desk_.is_open()) << "these tests run on tests/support/virtual-desktop";
    desk_.paint_background(background);
    source_ = open_x11_screen_source(GetParam());
  }

  XDesk desk_;
  std::unique_ptr<ScreenSource> source_;
};

TEST_P(X11ScreenSourceTest, ListsTheWholeScreenThenEachMonitorAndRereadsThem) {
  const MonitorList desktop{{0, 0, 3840, 1080}, {0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
  EXPECT_EQ(source_->monitors(), desktop);
  {
    const ExtraMonitor third(desk_.display(), "ZOVAN-TEST", 100, 50, 640, 480);
    auto with_third = desktop;
    with_third.push_back({100, 50, 640, 480});
    EXPECT_EQ(source_->monitors(), with_third);
  }
  EXPECT_EQ(source_->monitors(), desktop);
}

TEST_P(X11ScreenSourceTest, GrabsEachMonitorWithItsWindowsInPlace) {
  desk_.show_window(100, 200, 50, 40, on_first);
  const auto second = desk_.show_window(1920 + 300, 500, 60, 30, on_second);
  const auto monitors = source_->monitors();
  ASSERT_EQ(monitors.size(), 3u);

  auto image = source_->grab(monitors[1]);
  ASSERT_EQ(image.width, 1920);
  ASSERT_EQ(image.height, 1080);
  ASSERT_EQ(image.pixels.size(), 1920u * 1080 * 4);
  EXPECT_EQ(hex(rgb_at(image, 100, 200)), hex(on_first));
  EXPECT_EQ(hex(rgb_at(image, 149, 239)), hex(on_first));
  EXPECT_EQ(hex(rgb_at(image, 99, 200)), hex(background));
  EXPECT_EQ(hex(rgb_at(image, 150, 239)), hex(background));
  EXPECT_EQ(hex(rgb_at(image, 149, 240)), hex(background));
  EXPECT_EQ(hex(rgb_at(image, 1919, 1079)), hex(background));

  image = source_->grab(monitors[2]);
  EXPECT_EQ(hex(rgb_at(image, 300, 500)), hex(on_second));
  EXPECT_EQ(hex(rgb_at(image, 359, 529)), hex(on_second));
  EXPECT_EQ(hex(rgb_at(image, 299, 500)), hex(background));
  EXPECT_EQ(hex(rgb_at(image, 100, 200)), hex(background));

  // A second grab of the same size must show the screen as it is now, not as it was.
  desk_.recolour(second, on_first);
  image = source_->grab(monitors[2]);
  EXPECT_EQ(hex(rgb_at(image, 300, 500)), hex(on_first));
}

TEST_P(X11ScreenSourceTest, SaysAGrabIsUnchangedOnlyWhileNothingWasDrawnOnItsRegion) {
  const auto first = desk_.show_window(100, 200, 50, 40, on_first);
  const auto monitors = source_->monitors();
  ASSERT_EQ(monitors.size(), 3u);
  EXPECT_FALSE(source_->grab(monitors[1]).unchanged);
  EXPECT_TRUE(source_->grab(monitors[1]).unchanged);

  desk_.show_window(1920 + 300, 500, 60, 30, on_second);  // on the other monitor
  auto image = source_->grab(monitors[1]);
  EXPECT_TRUE(image.unchanged);
  EXPECT_EQ(hex(rgb_at(image, 100, 200)), hex(on_first));

  desk_.recolour(first, on_second);
  image = source_->grab(monitors[1]);
  EXPECT_FALSE(image.unchanged);
  EXPECT_EQ(hex(rgb_at(image, 100, 200)), hex(on_second));

  // Another region is read afresh, and so is the first one after it.
  EXPECT_FALSE(source_->grab(monitors[2]).unchanged);
  EXPECT_TRUE(source_->grab(monitors[2]).unchanged);
  EXPECT_FALSE(source_->grab(monitors[1]).unchanged);

  // A still screen is still read afresh now and then.
  int fresh = 0;
  for (int i = 0; i < 45; ++i) fresh += source_->grab(monitors[1]).unchanged ? 0 : 1;
  EXPECT_GE(fresh, 2);
  EXPECT_LE(fresh, 5);
}

// Whether every pixel of `area` lies in one of `rectangles`.
bool covered(const std::vector<CaptureRegion>& rectangles, const CaptureRegion& area) {
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      bool in = false;
      for (const auto& r : rectangles) {
        in = in || (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height);
      }
      if (!in) return false;
    }
  }
  return true;
}

TEST_P(X11ScreenSourceTest, SaysWhereAGrabChangedAndHasEveryPixelOfTheScreenAsItIsNow) {
  std::vector<unsigned long> windows;
  for (int i = 0; i < 12; ++i)
    windows.push_back(desk_.show_window(40 + 150 * i, 300, 9, 7, on_first));
  const auto first = desk_.show_window(100, 200, 50, 40, on_first);
  const auto monitors = source_->monitors();
  ASSERT_EQ(monitors.size(), 3u);
  EXPECT_FALSE(source_->grab(monitors[1]).changed) << "the first grab has nothing to differ from";
  const auto still = source_->grab(monitors[1]);
  ASSERT_TRUE(still.changed);
  EXPECT_TRUE(still.changed->empty());

  // What a grabber opened now reads, pixel for pixel.
  const auto expect_screen_as_now = [&](const CapturedImage& image, const char* after) {
    const auto fresh = open_x11_screen_source(GetParam());
    const auto now = fresh->grab(monitors[1]);
    ASSERT_EQ(image.pixels.size(), now.pixels.size());
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), now.pixels.begin()))
        << "after " << after;
  };

  desk_.recolour(first, on_second);
  desk_.show_window(1920 + 300, 500, 60, 30, on_second);  // on the other monitor
  auto image = source_->grab(monitors[1]);
  EXPECT_EQ(hex(rgb_at(image, 100, 200)), hex(on_second));
  expect_screen_as_now(image, "one window changed");
  // Only the shared-memory grabber reads pieces; through requests every grab is whole, as it is
  // when the server cannot see this process's memory (the test's run in an IPC namespace).
  if (GetParam() == PixelTransfer::requests_only) {
    EXPECT_FALSE(image.changed);
  } else if (image.changed || !std::getenv("ZOVAN_TEST_NO_SHARED_MEMORY")) {
    ASSERT_TRUE(image.changed);
    EXPECT_TRUE(covered(*image.changed, {100, 200, 50, 40}));
    EXPECT_FALSE(covered(*image.changed, {1000, 800, 1, 1}));
    for (const auto& r : *image.changed) {
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.left + r.width <= 1920 && r.top + r.height <= 1080)
          << ::testing::PrintToString(r);
    }
  }

  // More pieces than it reads one by one: one rectangle around them.
  for (const auto window : windows) desk_.recolour(window, on_second);
  image = source_->grab(monitors[1]);
  expect_screen_as_now(image, "twelve windows changed");
  if (image.changed) {
    EXPECT_EQ(image.changed->size(), 1u);
    EXPECT_TRUE(covered(*image.changed, {40, 300, 9, 7}));
    EXPECT_TRUE(covered(*image.changed, {40 + 150 * 11, 300, 9, 7}));
  }
  EXPECT_EQ(hex(rgb_at(image, 40 + 150 * 11 + 8, 306)), hex(on_second));

  // A change at every grab, through the fresh read that comes now and then: every grab says
  // where the window is and has the screen's pixels.
  const auto witness = open_x11_screen_source(GetParam());
  for (int i = 0; i < 25; ++i) {
    desk_.recolour(first, i % 2 ? on_first : on_second);
    image = source_->grab(monitors[1]);
    const auto now = witness->grab(monitors[1]);
    ASSERT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), now.pixels.begin(),
                           now.pixels.end()))
        << "grab " << i;
    if (image.changed) {
      EXPECT_TRUE(covered(*image.changed, {100, 200, 50, 40})) << "grab " << i;
    }
  }

  // A still screen read afresh is compared with what the grabber kept: nothing is said to differ.
  int fresh = 0;
  for (int i = 0; i < 45; ++i) {
    const auto again = source_->grab(monitors[1]);
    if (again.unchanged) continue;
    ++fresh;
    if (again.changed) {
      EXPECT_TRUE(again.changed->empty()) << "grab " << i;
    }
  }
  EXPECT_GE(fresh, 2);
}

struct ClipCase {
  CaptureRegion region;
  const char* where;
};

TEST_P(X11ScreenSourceTest, ReadsThePartOutsideTheScreenAsBlack) {
  const ClipCase cases[] = {
      {{-10, -5, 20, 15}, "over the top left corner"},
      {{3830, 1070, 20, 30}, "over the bottom right corner"},
      {{1900, -1080, 40, 1090}, "mostly above"},
      {{-1, -1, 3842, 1082}, "around the whole screen"},
  };
  desk_.show_window(0, 0, 3, 2, on_first);  // shows where the screen's origin lands
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const auto image = source_->grab(c.region);
    ASSERT_EQ(image.width, c.region.width);
    ASSERT_EQ(image.height, c.region.height);
    ASSERT_EQ(image.pixels.size(), std::size_t(c.region.width) * c.region.height * 4);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int sx = c.region.left + x, sy = c.region.top + y;
        const bool outside = sx < 0 || sy < 0 || sx >= 3840 || sy >= 1080;
        const bool window = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
        const auto expected = outside ? black : window ? on_first : background;
        if (rgb_at(image, x, y) != expected && wrong++ < 3) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << hex(rgb_at(image, x, y))
                        << ", expected " << hex(expected);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_P(X11ScreenSourceTest, RefusesRegionsWithNothingToCapture) {
  const CaptureRegion cases[] = {
      {3840, 0, 10, 10},
      {-10, 0, 10, 10},
      {0, 1080, 10, 10},
      {0, -10, 10, 10},
      {0, 0, 0, 10},
      {0, 0, 10, 0},
      {0, 0, -5, 10},
      {0, 0, 40000, 10},
      {INT_MAX - 5, 0, 10, 10},
      {INT_MIN, 0, INT_MAX, 10},
  };
  for (const auto& region : cases) {
    EXPECT_THROW(source_->grab(region), std::runtime_error) << ::testing::PrintToString(region);
  }
  // A refused region leaves the grabber usable.
  EXPECT_EQ(source_->grab({0, 0, 4, 4}).pixels.size(), 64u);
}

INSTANTIATE_TEST_SUITE_P(Transfers, X11ScreenSourceTest,
                         ::testing::Values(PixelTransfer::shared_memory_when_possible,
                                           PixelTransfer::requests_only),
                         [](const auto& info) {
                           return info.param == PixelTransfer::requests_only ? "Requests"
                                                                             : "SharedMemory";
                         });

// The streamer grabs on its grabber while handler threads open, count and close their own.
TEST(X11ScreenSourceThreads, OthersOpenAndCountWhileGrabbersGrab) {
  std::atomic<int> failures{0};
  const auto guarded = [&](auto body) {
    return [&failures, body] {
      try {
        body();
      } catch (const std::exception& error) {
        ++failures;
        ADD_FAILURE() << error.what();
      }
    };
  };
  std::vector<std::thread> threads;
  for (const auto transfer :
       {PixelTransfer::shared_memory_when_possible, PixelTransfer::requests_only}) {
    threads.emplace_back(guarded([transfer] {
      const auto source = open_x11_screen_source(transfer);
      for (int i = 0; i < 20; ++i) source->grab({1920 - 64 + i, 0, 128, 64});
    }));
  }
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back(guarded([&failures] {
      for (int i = 0; i < 20; ++i) {
        if (open_screen_source()->monitors().size() != 3) ++failures;
      }
    }));
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(X11ScreenSourceOpen, NamesTheDisplayItCouldNotReach) {
  struct Case {
    const char* display;
    const char* message;
  };
  const Case cases[] = {
      {":65000", "cannot open X display \":65000\""},
      {nullptr, "DISPLAY is not set"},
  };
  for (const auto& c : cases) {
    const ScopedEnv display("DISPLAY", c.display);
    try {
      open_screen_source();
      ADD_FAILURE() << "opened " << (c.display ? c.display : "an unset display");
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

TEST(X11ScreenSourceOpen, RefusesOnlyTheCompatibilityServerOfAWaylandSession) {
  XDesk desk;
  ASSERT_TRUE(desk.is_open()) << "this test runs on tests/support/virtual-desktop";
  const ScopedEnv session("XDG_SESSION_TYPE", nullptr);
  const ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
  {
    // A test started from a Wayland desktop still captures the X server it was given.
    const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_NO_THROW(open_screen_source());
  }
  // Monitors named as the compatibility server names them make this server look like one.
  const ExtraMonitor xwayland(desk.display(), "XWAYLAND0", 0, 0, 1920, 1080);
  EXPECT_NO_THROW(open_screen_source()) << "not a Wayland session";
  for (const auto& [name, value] :
       {std::pair{"WAYLAND_DISPLAY", "wayland-0"}, std::pair{"XDG_SESSION_TYPE", "wayland"}}) {
    const ScopedEnv wayland(name, value);
    try {
      open_screen_source();
      ADD_FAILURE() << "opened with " << name << "=" << value;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr("Wayland session"));
    }
  }
}

}  // namespace
}  // namespace x11
}  // namespace zovan::platform
