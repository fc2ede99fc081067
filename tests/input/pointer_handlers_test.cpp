#include "input/pointer_handlers.h"

#include <stdexcept>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "recording_input.h"

namespace zovan::input {
namespace {

using testing::ActionLog;
using testing::RecordingInjector;

using Handler = void (*)(const boost::json::value&, platform::InputInjector&);

struct PointerCase {
  Handler handler;
  const char* argument;  // JSON
  ActionLog expected;    // what reaches the injector
  bool fails = false;    // the handler throws std::invalid_argument
};

TEST(PointerHandlers, TurnArgumentsIntoInjectorCalls) {
  const PointerCase cases[] = {
      {handle_mouse_move, R"({"dx":5,"dy":-3})", {"move 5 -3"}},
      {handle_mouse_move, R"({"dy":12})", {"move 0 12"}},
      {handle_mouse_move, R"({"dx":-7})", {"move -7 0"}},
      {handle_mouse_move, R"({})", {}},
      {handle_mouse_move, R"({"dx":0,"dy":0})", {}},
      {handle_mouse_move, R"({"dx":0.0,"dy":-0.0})", {}},
      // fractions round to the nearest pixel, halves away from zero
      {handle_mouse_move, R"({"dx":0.4,"dy":-0.4})", {}},
      {handle_mouse_move, R"({"dx":2.5,"dy":-2.5})", {"move 3 -3"}},
      {handle_mouse_move, R"({"dx":1.49,"dy":-7.6})", {"move 1 -8"}},
      // offsets past the bound are cut to it, which is past any desktop edge anyway
      {handle_mouse_move, R"({"dx":32768,"dy":-32768})", {"move 32768 -32768"}},
      {handle_mouse_move, R"({"dx":32769,"dy":-32769})", {"move 32768 -32768"}},
      {handle_mouse_move, R"({"dx":-9223372036854775808})", {"move -32768 0"}},
      {handle_mouse_move, R"({"dx":18446744073709551615})", {"move 32768 0"}},
      {handle_mouse_move, R"({"dy":-1e300})", {"move 0 -32768"}},
      {handle_mouse_move, R"({"dx":32768.4,"dy":-40000.5})", {"move 32768 -32768"}},
      // offsets must be numbers; both are read before anything moves
      {handle_mouse_move, R"({"dx":"5"})", {}, true},
      {handle_mouse_move, R"({"dx":5,"dy":null})", {}, true},
      {handle_mouse_move, R"({"dx":true})", {}, true},
      {handle_mouse_move, R"({"dy":[1]})", {}, true},
      {handle_mouse_move, R"([1,2])", {}, true},
      {handle_mouse_move, R"(null)", {}, true},

      {handle_mouse_click, R"({})", {"click left"}},
      {handle_mouse_click, R"({"button":"right"})", {"click right"}},
      {handle_mouse_click, R"({"button":"middle"})", {"click middle"}},
      {handle_mouse_click, R"({"button":"back"})", {}, true},  // no such button
      {handle_mouse_click, R"({"button":"Left"})", {}, true},
      {handle_mouse_click, R"({"button":2})", {}, true},
      {handle_mouse_click, R"({"button":null})", {}, true},
      {handle_mouse_click, R"("left")", {}, true},

      {handle_mouse_scroll, R"({"amount":"3"})", {"scroll 3"}},
      {handle_mouse_scroll, R"({"amount":2.7})", {"scroll 2"}},
      {handle_mouse_scroll, R"({"amount":-2})", {"scroll -2"}},
      {handle_mouse_scroll, R"({"amount":true})", {"scroll 1"}},
      {handle_mouse_scroll, R"({"amount":0.4})", {}},
      {handle_mouse_scroll, R"({"amount":"0"})", {}},
      {handle_mouse_scroll, R"({})", {}},
      // one event turns the wheel at most 1000 notches; past that nothing turns
      {handle_mouse_scroll, R"({"amount":1000})", {"scroll 1000"}},
      {handle_mouse_scroll, R"({"amount":"-1000"})", {"scroll -1000"}},
      {handle_mouse_scroll, R"({"amount":1001})", {}, true},
      {handle_mouse_scroll, R"({"amount":-1001.5})", {}, true},
      {handle_mouse_scroll, R"({"amount":9223372036854775807})", {}, true},
      {handle_mouse_scroll, R"({"amount":"-9223372036854775808"})", {}, true},
      {handle_mouse_scroll, R"({"amount":"2.5"})", {}, true},
      {handle_mouse_scroll, R"({"amount":null})", {}, true},
      {handle_mouse_scroll, R"([3])", {}, true},
  };
  for (const auto& c : cases) {
    ActionLog log;
    RecordingInjector injector(log);
    const auto argument = boost::json::parse(c.argument);
    if (c.fails) {
      EXPECT_THROW(c.handler(argument, injector), std::invalid_argument) << c.argument;
    } else {
      EXPECT_NO_THROW(c.handler(argument, injector)) << c.argument;
    }
    EXPECT_EQ(log, c.expected) << c.argument;
  }
}

TEST(PointerHandlers, LetInjectorFailuresThrough) {
  ActionLog log;
  RecordingInjector injector(log, {"move", "click", "scroll"});
  EXPECT_THROW(handle_mouse_move(boost::json::parse(R"({"dx":1})"), injector), std::runtime_error);
  EXPECT_THROW(handle_mouse_click(boost::json::parse("{}"), injector), std::runtime_error);
  EXPECT_THROW(handle_mouse_scroll(boost::json::parse(R"({"amount":1})"), injector),
               std::runtime_error);
}

TEST(PointerHandlers, UnknownButtonNamesTheKnownOnes) {
  ActionLog log;
  RecordingInjector injector(log);
  try {
    handle_mouse_click(boost::json::parse(R"({"button":"back"})"), injector);
    FAIL() << "no failure";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "unknown mouse button 'back'; the buttons are left, middle and right");
  }
}

TEST(PointerHandlers, ScrollPastTheBoundSaysTheBound) {
  ActionLog log;
  RecordingInjector injector(log);
  try {
    handle_mouse_scroll(boost::json::parse(R"({"amount":9223372036854775807})"), injector);
    FAIL() << "no failure";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "cannot scroll 9223372036854775807 steps in one event: one mouse_scroll turns "
                 "the wheel at most 1000 steps either way");
  }
}

TEST(PointerHandlers, NamesTheBadFieldAndValue) {
  ActionLog log;
  RecordingInjector injector(log);
  try {
    handle_mouse_move(boost::json::parse(R"({"dx":1,"dy":"up"})"), injector);
    FAIL() << "no failure";
  } catch (const std::invalid_argument& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("'dy'"), std::string::npos) << message;
    EXPECT_NE(message.find(R"("up")"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace zovan::input
