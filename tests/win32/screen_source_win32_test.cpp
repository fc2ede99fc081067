#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/screen_source.h"

#include "test_window.h"

namespace zovan::platform {
namespace {

struct Bgr {
  std::uint8_t blue, green, red;
  friend bool operator==(const Bgr&, const Bgr&) = default;
};

Bgr bgr_of(COLORREF colour) { return {GetBValue(colour), GetGValue(colour), GetRValue(colour)}; }

Bgr pixel_at(const CapturedImage& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

std::string to_string(const Bgr& p) {
  return "bgr(" + std::to_string(p.blue) + "," + std::to_string(p.green) + "," +
         std::to_string(p.red) + ")";
}

const std::array<COLORREF, 4> colours = {RGB(200, 30, 90), RGB(20, 180, 60), RGB(40, 70, 220),
                                         RGB(250, 240, 10)};

// Every pixel of each quadrant of a 2w x 2h capture has that quadrant's colour.
testing::AssertionResult shows_quadrants(const CapturedImage& image) {
  const int half_w = image.width / 2;
  const int half_h = image.height / 2;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int quadrant = (y >= half_h ? 2 : 0) + (x >= half_w ? 1 : 0);
      const Bgr want = bgr_of(colours[quadrant]);
      const Bgr got = pixel_at(image, x, y);
      if (!(got == want)) {
        return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                           << to_string(got) << ", want " << to_string(want);
      }
    }
  }
  return testing::AssertionSuccess();
}

// Captures `region` until it shows the quadrants: the window reaches the screen a little after
// it is shown.
testing::AssertionResult captures_quadrants(ScreenSource& source, const CaptureRegion& region) {
  testing::AssertionResult last = testing::AssertionFailure() << "no capture made";
  test::pump_until([&] {
    const CapturedImage image = source.grab(region);
    if (image.width != region.width || image.height != region.height) {
      last = testing::AssertionFailure() << "captured " << image.width << "x" << image.height;
      return false;
    }
    last = shows_quadrants(image);
    return static_cast<bool>(last);
  });
  return last;
}

RECT rect_of(const CaptureRegion& r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }

TEST(GdiScreenSource, VirtualScreenBoundsEveryMonitor) {
  const auto source = open_screen_source();
  const MonitorList list = source->monitors();
  ASSERT_GE(list.size(), 2u);
  int left = list[1].left, top = list[1].top, right = left, bottom = top;
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_GT(list[i].width, 0);
    EXPECT_GT(list[i].height, 0);
    left = std::min(left, list[i].left);
    top = std::min(top, list[i].top);
    right = std::max(right, list[i].left + list[i].width);
    bottom = std::max(bottom, list[i].top + list[i].height);
  }
  EXPECT_EQ(list[0], (CaptureRegion{left, top, right - left, bottom - top}));
}

// The harness says which monitor layout it gave the desktop, as "WxH+X+Y" entries joined by ";",
// in the order Windows enumerates them.
TEST(GdiScreenSource, ListsTheMonitorsOfTheDesktop) {
  const char* layout = std::getenv("ZOVAN_EXPECT_MONITORS");
  ASSERT_NE(layout, nullptr) << "run under tests/support/wine-run, which sets the layout";
  MonitorList expected{{}};
  std::string rest = layout;
  while (!rest.empty()) {
    const std::string entry = rest.substr(0, rest.find(';'));
    rest.erase(0, std::min(rest.size(), entry.size() + 1));
    CaptureRegion r;
    ASSERT_EQ(std::sscanf(entry.c_str(), "%dx%d%d%d", &r.width, &r.height, &r.left, &r.top), 4)
        << entry;
    expected.push_back(r);
  }
  const MonitorList got = open_screen_source()->monitors();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "monitor " << i;
}

TEST(GdiScreenSource, CapturesAKnownWindowOnEveryMonitor) {
  const auto source = open_screen_source();
  const MonitorList list = source->monitors();
  for (std::size_t i = 1; i < list.size(); ++i) {
    SCOPED_TRACE("monitor " + std::to_string(i));
    // Odd offsets inside the monitor, so a capture that ignores the origin cannot pass.
    const CaptureRegion region{list[i].left + 101, list[i].top + 37, 160, 90};
    test::QuadrantWindow window(rect_of(region), colours);
    EXPECT_TRUE(captures_quadrants(*source, region));
  }
}

TEST(GdiScreenSource, FollowsTheRegionFromFrameToFrame) {
  const auto source = open_screen_source();
  const CaptureRegion first{source->monitors()[1].left + 50, 60, 120, 80};
  const CaptureRegion larger{first.left + 300, 200, 240, 100};
  test::QuadrantWindow window_a(rect_of(first), colours);
  test::QuadrantWindow window_b(rect_of(larger), colours);
  EXPECT_TRUE(captures_quadrants(*source, first));
  EXPECT_TRUE(captures_quadrants(*source, larger));
  EXPECT_TRUE(captures_quadrants(*source, first));
  // The inner part of a window, not aligned to its quadrants' edges, has only that colour.
  const CapturedImage inner = source->grab({larger.left + 130, larger.top + 60, 10, 5});
  EXPECT_EQ(pixel_at(inner, 0, 0), bgr_of(colours[3]));
  EXPECT_EQ(pixel_at(inner, 9, 4), bgr_of(colours[3]));
}

TEST(GdiScreenSource, MarksAGrabEqualToThePreviousOneOfTheSameRegionUnchanged) {
  const auto source = open_screen_source();
  const CaptureRegion region{source->monitors()[1].left + 70, 90, 200, 120};
  auto window = std::make_unique<test::QuadrantWindow>(rect_of(region), colours);
  ASSERT_TRUE(captures_quadrants(*source, region));
  const CapturedImage again = source->grab(region);
  EXPECT_TRUE(again.unchanged) << "the screen stood still";
  EXPECT_TRUE(shows_quadrants(again)) << "an unchanged grab still holds the pixels";

  // The same pixels elsewhere are another region's: two spots inside one quadrant.
  const CaptureRegion spot_a{region.left + 5, region.top + 5, 20, 10};
  const CaptureRegion spot_b{region.left + 40, region.top + 30, 20, 10};
  EXPECT_FALSE(source->grab(spot_a).unchanged);
  EXPECT_FALSE(source->grab(spot_b).unchanged);
  EXPECT_TRUE(source->grab(spot_b).unchanged);
  EXPECT_FALSE(source->grab(region).unchanged);

  // Other colours on the screen: the grab that first shows them is new.
  std::array<COLORREF, 4> swapped = colours;
  std::swap(swapped[0], swapped[3]);
  window = std::make_unique<test::QuadrantWindow>(rect_of(region), swapped);
  bool first_new_grab_marked_new = false;
  EXPECT_TRUE(test::pump_until([&] {
    const CapturedImage image = source->grab(region);
    if (!(pixel_at(image, 0, 0) == bgr_of(swapped[0]))) return false;
    first_new_grab_marked_new = !image.unchanged;
    return true;
  }));
  EXPECT_TRUE(first_new_grab_marked_new);
  EXPECT_TRUE(source->grab(region).unchanged);
}

// The two buffers take turns: every grab, changed or not, holds what the screen shows then.
TEST(GdiScreenSource, EveryGrabInARowShowsTheScreenAsItIs) {
  const auto source = open_screen_source();
  const CaptureRegion region{source->monitors()[1].left + 130, 150, 120, 60};
  std::array<COLORREF, 4> swapped = colours;
  std::swap(swapped[0], swapped[3]);
  for (int change = 0; change < 4; ++change) {
    SCOPED_TRACE("change " + std::to_string(change));
    const std::array<COLORREF, 4>& shown = change % 2 ? swapped : colours;
    test::QuadrantWindow window(rect_of(region), shown);
    ASSERT_TRUE(test::pump_until(
        [&] { return pixel_at(source->grab(region), 0, 0) == bgr_of(shown[0]); }));
    for (int grab = 0; grab < 5; ++grab) {
      const CapturedImage image = source->grab(region);
      EXPECT_EQ(pixel_at(image, 0, 0), bgr_of(shown[0])) << "grab " << grab;
      EXPECT_EQ(pixel_at(image, region.width - 1, region.height - 1), bgr_of(shown[3]))
          << "grab " << grab;
    }
  }
}

TEST(GdiScreenSource, RefusesAnEmptyRegion) {
  const auto source = open_screen_source();
  for (const CaptureRegion region : {CaptureRegion{0, 0, 0, 10}, CaptureRegion{0, 0, 10, -1}}) {
    try {
      source->grab(region);
      ADD_FAILURE() << "no exception for " << region.width << "x" << region.height;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("empty region"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zovan::platform
