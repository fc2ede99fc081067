// The fail-safe of the real X11 injector on the two-monitor virtual desktop (the primary
// monitor is 1920x1080 at 0,0; the second one sits right of it).
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "x_desk.h"

namespace zovan::testing {
namespace {

using platform::FailSafe;
using platform::InputInjector;
using platform::Key;
using X11FailSafe = X11InputTest;
using Lines = std::vector<std::string>;

struct Operation {
  const char* name;
  std::function<void(InputInjector&)> run;
};

const std::vector<Operation>& every_operation() {
  static const Key chord[] = {Key::ctrl, Key::esc};
  static const std::vector<Operation> operations = {
      {"move", [](InputInjector& i) { i.move_relative(5, 5); }},
      {"click", [](InputInjector& i) { i.click(platform::MouseButton::left); }},
      {"scroll", [](InputInjector& i) { i.scroll(1); }},
      {"press", [](InputInjector& i) { i.press(Key::esc); }},
      {"hotkey", [](InputInjector& i) { i.hotkey(chord); }},
      {"type_text", [](InputInjector& i) { i.type_text(U"a"); }},
  };
  return operations;
}

bool is_fail_safe_error(const std::runtime_error& error) {
  return std::string(error.what()).starts_with("fail-safe: the pointer rests in a corner");
}

TEST_F(X11FailSafe, CornersOfThePrimaryMonitorStopEveryOperation) {
  injector->set_fail_safe(FailSafe::on);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}}) {
    desk.place_pointer(x, y);
    for (const auto& operation : every_operation()) {
      try {
        operation.run(*injector);
        ADD_FAILURE() << operation.name << " acted at " << x << "," << y;
      } catch (const std::runtime_error& error) {
        EXPECT_TRUE(is_fail_safe_error(error)) << error.what();
      }
    }
    EXPECT_EQ(desk.pointer(), std::make_pair(x, y));
    EXPECT_EQ(desk.received(), Lines{}) << x << "," << y;
  }
}

TEST_F(X11FailSafe, ElsewhereOrSwitchedOffEveryOperationActs) {
  injector->set_fail_safe(FailSafe::on);
  // Edges but not corners, and the second monitor's corners.
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1918, 1079}, {1920, 0}, {3839, 1079}}) {
    for (const auto& operation : every_operation()) {
      desk.place_pointer(x, y);
      EXPECT_NO_THROW(operation.run(*injector)) << operation.name << " at " << x << "," << y;
    }
    // Press and release of: a button, a wheel notch, esc, ctrl+esc, "a".
    EXPECT_EQ(desk.received().size(), 2u + 2u + 2u + 4u + 2u) << x << "," << y;
  }
  injector->set_fail_safe(FailSafe::off);
  desk.place_pointer(0, 0);
  for (const auto& operation : every_operation()) {
    desk.place_pointer(0, 0);
    EXPECT_NO_THROW(operation.run(*injector)) << operation.name;
  }
}

TEST_F(X11FailSafe, RawStrokesPassWhileTheInjectorRefuses) {
  injector->set_fail_safe(FailSafe::on);
  desk.place_pointer(0, 0);
  raw_keyboard->press(platform::RawKey::enter);
  const Key ctrl_alt_tab[] = {Key::ctrl, Key::alt, Key::tab};
  try {
    injector->hotkey(ctrl_alt_tab);
    ADD_FAILURE() << "the chord went";
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(is_fail_safe_error(error)) << error.what();
  }
  EXPECT_EQ(desk.received(), (Lines{"key_press Return -", "key_release Return"}));
}

}  // namespace
}  // namespace zovan::testing
