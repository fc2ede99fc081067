#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

bool inside(const CaptureRegion& r, int x, int y) {
  return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

// Grabs one region again and again, holding each grab to what it says against a copy of the one
// before: every pixel that differs lies in `changed`; while the differing rows come in few runs,
// `changed` is those runs, each from the leftmost to the rightmost differing pixel, and nothing
// more.
class CheckedGrabs {
 public:
  CheckedGrabs(ScreenSource& source, const CaptureRegion& region)
      : source_(source), region_(region) {}

  // The next grab, after a failed expectation if it misstates what changed.
  CapturedImage grab() {
    const CapturedImage image = source_.grab(region_);
    if (!before_.empty()) {
      EXPECT_TRUE(image.changed) << "a grab of the same region says nothing of what changed";
      if (image.changed) {
        EXPECT_TRUE(tells_the_truth(image));
        most_runs_ = std::max(most_runs_, differing_runs(image).size());
      }
    }
    before_.assign(image.pixels.begin(), image.pixels.end());
    return image;
  }

  // Grabs until `shows` holds of a grab; that grab.
  std::optional<CapturedImage> grab_until(const std::function<bool(const CapturedImage&)>& shows) {
    std::optional<CapturedImage> shown;
    test::pump_until([&] {
      CapturedImage image = grab();
      if (!shows(image)) return false;
      shown = image;
      return true;
    });
    return shown;
  }

  // The most runs of differing rows seen between two grabs in a row.
  std::size_t most_runs() const { return most_runs_; }

 private:
  bool differs(const CapturedImage& image, int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return !std::equal(before_.begin() + at, before_.begin() + at + 4, image.pixels.begin() + at);
  }

  // One rectangle per run of differing rows, as narrow as its differing pixels allow.
  std::vector<CaptureRegion> differing_runs(const CapturedImage& image) const {
    std::vector<CaptureRegion> runs;
    for (int y = 0; y < image.height; ++y) {
      int left = image.width, right = 0;
      for (int x = 0; x < image.width; ++x) {
        if (differs(image, x, y)) {
          left = std::min(left, x);
          right = x + 1;
        }
      }
      if (right == 0) continue;
      if (!runs.empty() && runs.back().top + runs.back().height == y) {
        CaptureRegion& run = runs.back();
        const int run_right = std::max(run.left + run.width, right);
        run.left = std::min(run.left, left);
        run.width = run_right - run.left;
        ++run.height;
      } else {
        runs.push_back({left, y, right - left, 1});
      }
    }
    return runs;
  }

  testing::AssertionResult tells_the_truth(const CapturedImage& image) const {
    const std::vector<CaptureRegion>& said = *image.changed;
    if (image.unchanged && !said.empty()) {
      return testing::AssertionFailure() << "an unchanged grab names changes";
    }
    if (said.size() > 8) return testing::AssertionFailure() << said.size() << " rectangles";
    for (const CaptureRegion& r : said) {
      if (r.width <= 0 || r.height <= 0 || r.left < 0 || r.top < 0 ||
          r.left + r.width > image.width || r.top + r.height > image.height) {
        return testing::AssertionFailure()
               << "rectangle " << r.width << "x" << r.height << " at (" << r.left << ", "
               << r.top << ") is empty or outside the grab";
      }
    }
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (differs(image, x, y) &&
            std::none_of(said.begin(), said.end(),
                         [&](const CaptureRegion& r) { return inside(r, x, y); })) {
          return testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") changed outside every rectangle";
        }
      }
    }
    const std::vector<CaptureRegion> runs = differing_runs(image);
    if (runs.size() <= 8 && said != runs) {
      testing::AssertionResult failure = testing::AssertionFailure();
      failure << "said";
      for (const CaptureRegion& r : said) failure << " " << to_string(r);
      failure << "; differing";
      for (const CaptureRegion& r : runs) failure << " " << to_string(r);
      return failure;
    }
    return testing::AssertionSuccess();
  }

  static std::string to_string(const CaptureRegion& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
           std::to_string(r.left) + "+" + std::to_string(r.top);
  }

  ScreenSource& source_;
  CaptureRegion region_;
  std::vector<std::uint8_t> before_;
  std::size_t most_runs_ = 0;
};

// Paints `rectangles` (in the window's coordinates) on the window in one fill, so the screen
// gets them all at once.
void paint_on(const test::QuadrantWindow& window, const std::vector<RECT>& rectangles,
              COLORREF colour) {
  HRGN area = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rectangles) {
    HRGN piece = CreateRectRgnIndirect(&r);
    CombineRgn(area, area, piece, RGN_OR);
    DeleteObject(piece);
  }
  HDC dc = GetDC(window.handle());
  HBRUSH brush = CreateSolidBrush(colour);
  FillRgn(dc, area, brush);
  DeleteObject(brush);
  ReleaseDC(window.handle(), dc);
  DeleteObject(area);
  GdiFlush();
}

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
  EXPECT_EQ(again.changed, std::optional(std::vector<CaptureRegion>())) << "nothing changed";
  EXPECT_TRUE(shows_quadrants(again)) << "an unchanged grab still holds the pixels";

  // The same pixels elsewhere are another region's: two spots inside one quadrant.
  const CaptureRegion spot_a{region.left + 5, region.top + 5, 20, 10};
  const CaptureRegion spot_b{region.left + 40, region.top + 30, 20, 10};
  // Nor can a grab of another region say where it differs from the previous one.
  for (const CaptureRegion& spot : {spot_a, spot_b}) {
    const CapturedImage image = source->grab(spot);
    EXPECT_FALSE(image.unchanged);
    EXPECT_FALSE(image.changed);
  }
  EXPECT_TRUE(source->grab(spot_b).unchanged);
  const CapturedImage back = source->grab(region);
  EXPECT_FALSE(back.unchanged);
  EXPECT_FALSE(back.changed);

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

// A strip painted across all four quadrants, then the window moved down: each grab names the rows
// that differ from the grab before, narrowed to the columns that do, and shows the screen.
TEST(GdiScreenSource, SaysWhichRowsChangedSinceThePreviousGrab) {
  const auto source = open_screen_source();
  const CaptureRegion region{source->monitors()[1].left + 90, 110, 200, 160};
  const CaptureRegion window_at{region.left + 20, region.top + 10, 120, 80};
  test::QuadrantWindow window(rect_of(window_at), colours);
  CheckedGrabs grabs(*source, region);
  const auto window_shown = [&](const CapturedImage& image) {
    return pixel_at(image, 20, 10) == bgr_of(colours[0]) &&
           pixel_at(image, 20 + 119, 10 + 79) == bgr_of(colours[3]);
  };
  ASSERT_TRUE(grabs.grab_until(window_shown));
  ASSERT_TRUE(grabs.grab().unchanged);

  const COLORREF strip = RGB(90, 10, 160);
  paint_on(window, {{30, 25, 90, 45}}, strip);
  const auto strip_at = [&](const CapturedImage& image, int dy) {
    const Bgr want = bgr_of(strip);
    return pixel_at(image, 20 + 30, dy + 10 + 25) == want &&
           pixel_at(image, 20 + 89, dy + 10 + 44) == want;
  };
  const std::optional<CapturedImage> painted =
      grabs.grab_until([&](const CapturedImage& image) { return strip_at(image, 0); });
  ASSERT_TRUE(painted);
  // Around the strip, the window's own colours (its quadrants meet at (60, 40)).
  EXPECT_EQ(pixel_at(*painted, 20 + 29, 10 + 25), bgr_of(colours[0]));
  EXPECT_EQ(pixel_at(*painted, 20 + 90, 10 + 44), bgr_of(colours[3]));
  EXPECT_EQ(pixel_at(*painted, 20 + 30, 10 + 45), bgr_of(colours[2]));
  EXPECT_EQ(pixel_at(*painted, 20 + 89, 10 + 24), bgr_of(colours[1]));

  const int down = 37;
  ASSERT_TRUE(SetWindowPos(window.handle(), nullptr, window_at.left, window_at.top + down, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  const std::optional<CapturedImage> moved = grabs.grab_until([&](const CapturedImage& image) {
    return pixel_at(image, 20, 10 + down) == bgr_of(colours[0]) &&
           pixel_at(image, 20 + 119, 10 + down + 79) == bgr_of(colours[3]) &&
           !(pixel_at(image, 20, 10) == bgr_of(colours[0]));
  });
  ASSERT_TRUE(moved);
  EXPECT_TRUE(strip_at(*moved, down)) << "the strip moves with the window";
  EXPECT_TRUE(grabs.grab().unchanged);
}

// Many thin lines at once: more runs of changed rows than rectangles allowed, joined into fewer
// that still hold every changed pixel.
TEST(GdiScreenSource, JoinsManyRunsOfChangedRowsIntoFewRectangles) {
  const auto source = open_screen_source();
  const CaptureRegion region{source->monitors()[1].left + 60, 80, 160, 140};
  test::QuadrantWindow window(rect_of(region), colours);
  CheckedGrabs grabs(*source, region);
  ASSERT_TRUE(grabs.grab_until([](const CapturedImage& image) { return shows_quadrants(image); }));

  std::vector<RECT> lines;
  for (int i = 0; i < 12; ++i) {
    const LONG top = 3 + i * 11 + (i % 3);
    lines.push_back({10 + i * 5, top, 100 + i, top + 1 + i % 2});
  }
  const COLORREF ink = RGB(0, 0, 0);
  paint_on(window, lines, ink);
  const RECT& last_line = lines.back();
  ASSERT_TRUE(grabs.grab_until([&](const CapturedImage& image) {
    return pixel_at(image, lines.front().left, lines.front().top) == bgr_of(ink) &&
           pixel_at(image, last_line.right - 1, last_line.bottom - 1) == bgr_of(ink);
  }));
  EXPECT_GT(grabs.most_runs(), 8u) << "the lines reached the screen in pieces; nothing was joined";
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
