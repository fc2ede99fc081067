// Pointer events through the real X11 injector, checked against the X server and the recorder.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "x_desk.h"

namespace zovan::testing {
namespace {

using platform::InputInjector;
using platform::MouseButton;
using X11Pointer = X11InputTest;
using Lines = std::vector<std::string>;

struct MoveCase {
  int from_x, from_y;
  std::int64_t dx, dy;
  int to_x, to_y;
};

TEST_F(X11Pointer, MovesLandExactlyAndStopAtTheEdge) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  const MoveCase cases[] = {
      {960, 540, 0, 37, 960, 577},             // down only
      {960, 540, -20, 5, 940, 545},            // both ways at once
      {1900, 500, 50, 0, 1950, 500},           // onto the second monitor
      {100, 100, -100000, 0, 0, 100},          // stops at the left edge
      {100, 100, 100000, 100000, 3839, 1079},  // and at the bottom right corner
      {100, 100, max, min, 3839, 0},           // the largest offsets do not wrap
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.dx) + "," + std::to_string(c.dy);
    desk.place_pointer(c.from_x, c.from_y);
    desk.received(true);
    injector->move_relative(c.dx, c.dy);
    EXPECT_EQ(desk.pointer(), std::make_pair(c.to_x, c.to_y)) << what;
    const auto motion = desk.received(true);
    ASSERT_FALSE(motion.empty()) << what;
    EXPECT_EQ(motion.back(), "motion " + std::to_string(c.to_x) + " " + std::to_string(c.to_y))
        << what;
  }
}

TEST_F(X11Pointer, OnlyDyMovesOnlyVertically) {
  desk.place_pointer(960, 540);
  desk.received(true);
  injector->move_relative(0, -120);
  for (const auto& line : desk.received(true)) EXPECT_TRUE(line.starts_with("motion 960 ")) << line;
  EXPECT_EQ(desk.pointer(), std::make_pair(960, 420));
}

struct ButtonCase {
  const char* what;
  void (*inject)(InputInjector&);
  Lines expected;  // buttons as the recorder saw them, at 700,300
};

Lines strokes(int button, int count) {
  Lines lines;
  const std::string where = " 700 300";
  for (int i = 0; i < count; ++i) {
    lines.push_back("button_press " + std::to_string(button) + where);
    lines.push_back("button_release " + std::to_string(button) + where);
  }
  return lines;
}

TEST_F(X11Pointer, ClicksAndWheelArriveWhereThePointerIs) {
  const ButtonCase cases[] = {
      {"left", [](InputInjector& i) { i.click(MouseButton::left); }, strokes(1, 1)},
      {"middle", [](InputInjector& i) { i.click(MouseButton::middle); }, strokes(2, 1)},
      {"right", [](InputInjector& i) { i.click(MouseButton::right); }, strokes(3, 1)},
      {"up 3", [](InputInjector& i) { i.scroll(3); }, strokes(4, 3)},  // positive scrolls up
      {"down 2", [](InputInjector& i) { i.scroll(-2); }, strokes(5, 2)},
  };
  desk.place_pointer(700, 300);
  for (const auto& c : cases) {
    c.inject(*injector);
    EXPECT_EQ(desk.received(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace zovan::testing
