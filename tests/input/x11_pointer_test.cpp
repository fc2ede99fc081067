// Pointer events through the real X11 injector, checked against the X server and the recorder.
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "input/pointer_handlers.h"

#include "x11_desktop.h"

namespace zovan::input::testing {
namespace {

using X11Pointer = X11Desktop;
using Lines = std::vector<std::string>;

struct MoveCase {
  int from_x, from_y;
  const char* argument;
  int to_x, to_y;
};

TEST_F(X11Pointer, MovesLandExactlyAndStopAtTheEdge) {
  const MoveCase cases[] = {
      {960, 540, R"({"dy":37})", 960, 577},
      {960, 540, R"({"dx":-20,"dy":5})", 940, 545},
      {960, 540, R"({"dx":2.5,"dy":-0.4})", 963, 540},
      {1900, 500, R"({"dx":50})", 1950, 500},  // onto the second monitor
      {100, 100, R"({"dx":-100000})", 0, 100},
      {100, 100, R"({"dx":100000,"dy":100000})", 3839, 1079},
      {100, 100, R"({"dx":9223372036854775807,"dy":-9223372036854775808})", 3839, 0},
  };
  for (const auto& c : cases) {
    place_pointer(c.from_x, c.from_y);
    received(true);
    handle_mouse_move(boost::json::parse(c.argument), *injector);
    EXPECT_EQ(pointer(), std::make_pair(c.to_x, c.to_y)) << c.argument;
    const auto motion = received(true);
    ASSERT_FALSE(motion.empty()) << c.argument;
    EXPECT_EQ(motion.back(), "motion " + std::to_string(c.to_x) + " " + std::to_string(c.to_y))
        << c.argument;
  }
}

TEST_F(X11Pointer, OnlyDyMovesOnlyVertically) {
  place_pointer(960, 540);
  received(true);
  handle_mouse_move(boost::json::parse(R"({"dy":-120})"), *injector);
  for (const auto& line : received(true)) EXPECT_TRUE(line.starts_with("motion 960 ")) << line;
  EXPECT_EQ(pointer(), std::make_pair(960, 420));
}

TEST_F(X11Pointer, ZeroMoveInjectsNothing) {
  place_pointer(300, 200);
  received(true);
  for (const char* argument : {"{}", R"({"dx":0,"dy":0})", R"({"dx":0.2})"}) {
    handle_mouse_move(boost::json::parse(argument), *injector);
    EXPECT_EQ(received(true), Lines{}) << argument;
  }
}

struct ButtonCase {
  void (*handler)(const boost::json::value&, InputInjector&);
  const char* argument;
  Lines expected;  // buttons as the recorder saw them, at 700,300
  bool fails = false;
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
      {handle_mouse_click, "{}", strokes(1, 1)},
      {handle_mouse_click, R"({"button":"left"})", strokes(1, 1)},
      {handle_mouse_click, R"({"button":"middle"})", strokes(2, 1)},
      {handle_mouse_click, R"({"button":"right"})", strokes(3, 1)},
      {handle_mouse_click, R"({"button":"back"})", {}, true},
      {handle_mouse_click, R"({"button":"Left"})", {}, true},
      {handle_mouse_scroll, R"({"amount":"3"})", strokes(4, 3)},  // positive scrolls up
      {handle_mouse_scroll, R"({"amount":2.7})", strokes(4, 2)},
      {handle_mouse_scroll, R"({"amount":-2})", strokes(5, 2)},
      {handle_mouse_scroll, R"({"amount":0.4})", {}},
      {handle_mouse_scroll, R"({"amount":"2.5"})", {}, true},
  };
  place_pointer(700, 300);
  for (const auto& c : cases) {
    const auto argument = boost::json::parse(c.argument);
    if (c.fails) {
      EXPECT_THROW(c.handler(argument, *injector), std::invalid_argument) << c.argument;
    } else {
      c.handler(argument, *injector);
    }
    EXPECT_EQ(received(), c.expected) << c.argument;
  }
}

TEST_F(X11Pointer, UnknownButtonNamesTheKnownOnes) {
  try {
    injector->click("back");
    FAIL() << "no failure";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "unknown mouse button 'back'; the buttons are left, middle and right");
  }
}

}  // namespace
}  // namespace zovan::input::testing
