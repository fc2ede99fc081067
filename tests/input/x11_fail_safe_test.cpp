// The fail-safe of the real X11 injector on the two-monitor virtual desktop (the primary
// monitor is 1920x1080 at 0,0; the second one sits right of it).
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "input/key_handlers.h"
#include "input/virtual_keys.h"

#include "x11_desktop.h"

namespace zovan::input::testing {
namespace {

using X11FailSafe = X11Desktop;
using Lines = std::vector<std::string>;

struct Operation {
  const char* name;
  std::function<void(InputInjector&)> run;
};

const std::vector<Operation>& every_operation() {
  static const std::string_view chord[] = {"ctrl", "esc"};
  static const std::vector<Operation> operations = {
      {"move", [](InputInjector& i) { i.move_relative(5, 5); }},
      {"click", [](InputInjector& i) { i.click("left"); }},
      {"scroll", [](InputInjector& i) { i.scroll(1); }},
      {"press", [](InputInjector& i) { i.press("esc"); }},
      {"hotkey", [](InputInjector& i) { i.hotkey(chord); }},
      {"write", [](InputInjector& i) { i.write("a"); }},
  };
  return operations;
}

TEST_F(X11FailSafe, CornersOfThePrimaryMonitorStopEveryOperation) {
  injector->set_fail_safe(true);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}}) {
    place_pointer(x, y);
    for (const auto& operation : every_operation()) {
      try {
        operation.run(*injector);
        ADD_FAILURE() << operation.name << " acted at " << x << "," << y;
      } catch (const std::runtime_error& error) {
        EXPECT_TRUE(
            std::string(error.what()).starts_with("fail-safe: the pointer rests in a corner"))
            << error.what();
      }
    }
    EXPECT_EQ(pointer(), std::make_pair(x, y));
    EXPECT_EQ(received(), Lines{}) << x << "," << y;
  }
}

TEST_F(X11FailSafe, ElsewhereOrSwitchedOffEveryOperationActs) {
  injector->set_fail_safe(true);
  // Edges but not corners, and the second monitor's corners.
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1918, 1079}, {1920, 0}, {3839, 1079}}) {
    for (const auto& operation : every_operation()) {
      place_pointer(x, y);
      EXPECT_NO_THROW(operation.run(*injector)) << operation.name << " at " << x << "," << y;
    }
    // Press and release of: a button, a wheel notch, esc, ctrl+esc, "a".
    EXPECT_EQ(received().size(), 2u + 2u + 2u + 4u + 2u) << x << "," << y;
  }
  injector->set_fail_safe(false);
  place_pointer(0, 0);
  for (const auto& operation : every_operation()) {
    place_pointer(0, 0);
    EXPECT_NO_THROW(operation.run(*injector)) << operation.name;
  }
}

TEST_F(X11FailSafe, RawStrokesPassWhileKeyRulesThroughTheInjectorFail) {
  injector->set_fail_safe(true);
  place_pointer(0, 0);
  Lines diagnostics;
  const auto write_line = [&](std::string_view line) { diagnostics.emplace_back(line); };
  handle_key(boost::json::parse(R"({"key":"enter"})"), *injector, *raw_keyboard, write_line);
  handle_key(boost::json::parse(R"({"key":"wintab"})"), *injector, *raw_keyboard, write_line);
  // enter's raw stroke arrives; wintab's chord trips the fail-safe and its Right never follows.
  EXPECT_EQ(received(), (Lines{"key_press Return -", "key_release Return"}));
  ASSERT_EQ(diagnostics.size(), 3u);
  EXPECT_EQ(diagnostics[0], "DEBUG: Llego la tecla -> enter");
  EXPECT_EQ(diagnostics[1], "DEBUG: Llego la tecla -> wintab");
  EXPECT_TRUE(
      diagnostics[2].starts_with("Error de tecla: fail-safe: the pointer rests in a corner"))
      << diagnostics[2];
}

}  // namespace
}  // namespace zovan::input::testing
