#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"

#include "recorder_window.h"
#include "test_window.h"

namespace zovan::platform {
namespace {

using test::Recording;

// The lines that start with one of `kinds` ("char", "key"...); system keys count as keys.
Recording only(const Recording& lines, std::vector<std::string_view> kinds) {
  Recording kept;
  for (std::string line : lines) {
    if (line.rfind("sys", 0) == 0) line.erase(0, 3);
    for (const auto kind : kinds) {
      if (line.rfind(kind, 0) == 0) {
        kept.push_back(line);
        break;
      }
    }
  }
  return kept;
}

POINT cursor() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

// Injected input reaches the recorder, which covers the middle of the primary monitor and has
// the focus; the pointer starts over it.
class Win32Input : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(recorder_.focused()) << "the recorder window did not get the focus";
    SetCursorPos(start_.x, start_.y);
    test::pump_until([] { return cursor().x == start_.x && cursor().y == start_.y; });
  }
  void TearDown() override { injector_->set_fail_safe(FailSafe::off); }

  static constexpr POINT start_{600, 450};
  test::RecorderWindow recorder_{RECT{200, 150, 1000, 750}};
  std::unique_ptr<InputInjector> injector_ = open_input_injector();
  std::unique_ptr<RawKeyboard> raw_ = open_raw_keyboard();
};

TEST_F(Win32Input, RelativeMovesLandWhereTheyAreSent) {
  const struct {
    long dx, dy;
  } moves[] = {{37, -21}, {-250, 0}, {0, 133}, {1, 1}, {-1, -1}, {300, 200}};
  for (const auto& m : moves) {
    SetCursorPos(start_.x, start_.y);
    injector_->move_relative(m.dx, m.dy);
    const POINT want{start_.x + m.dx, start_.y + m.dy};
    test::pump_until([&] { return cursor().x == want.x && cursor().y == want.y; });
    EXPECT_EQ(cursor().x, want.x) << "move " << m.dx << "," << m.dy;
    EXPECT_EQ(cursor().y, want.y) << "move " << m.dx << "," << m.dy;
  }
  // Far past the desktop, the pointer stops at its edge.
  injector_->move_relative(-(std::int64_t{1} << 40), 0);
  const int left_edge = GetSystemMetrics(SM_XVIRTUALSCREEN);
  test::pump_until([&] { return cursor().x == left_edge; });
  EXPECT_EQ(cursor().x, left_edge);
}

TEST_F(Win32Input, ClicksAndWheelStepsReachTheWindowUnderThePointer) {
  injector_->click(MouseButton::left);
  injector_->click(MouseButton::right);
  injector_->click(MouseButton::middle);
  injector_->scroll(2);
  injector_->scroll(-1);
  EXPECT_EQ(only(recorder_.wait_for(9), {"lbutton", "rbutton", "mbutton", "wheel"}),
            (Recording{"lbuttondown", "lbuttonup", "rbuttondown", "rbuttonup", "mbuttondown",
                       "mbuttonup", "wheel 120", "wheel 120", "wheel -120"}));
  EXPECT_EQ(recorder_.settle().size(), 9u);
}

TEST_F(Win32Input, TextArrivesCharacterByCharacterWhateverTheLayout) {
  // Latin, a letter no US key makes, the euro sign, and a character past U+FFFF (a surrogate
  // pair); then a line feed as Enter, and a tab.
  injector_->type_text(U"a\u00F1\u20AC\U0001F600\nb\tc");
  EXPECT_EQ(only(recorder_.wait_for(27), {"char"}),
            (Recording{"char 97", "char 241", "char 8364", "char 55357", "char 56832", "char 13",
                       "char 98", "char 9", "char 99"}));
}

TEST_F(Win32Input, TextWithoutKeysIsRefusedBeforeAnythingIsTyped) {
  EXPECT_THROW(injector_->type_text(U"ab\x01"), std::invalid_argument);
  EXPECT_THROW(injector_->type_text(U"ab\x85"), std::invalid_argument);
  EXPECT_EQ(recorder_.settle(), Recording{});
}

TEST_F(Win32Input, NamedKeysAndChordsGoAsVirtualKeys) {
  injector_->press(Key::backspace);
  injector_->hotkey(std::vector<Key>{Key::alt, Key::left});
  injector_->hotkey(std::vector<Key>{Key::ctrl, Key::tab});
  // Left is an extended key (not the keypad's 4); chords release in reverse order.
  EXPECT_EQ(
      only(recorder_.wait_for(11), {"key"}),
      (Recording{"keydown 8", "keyup 8", "keydown 18", "keydown 37 extended", "keyup 37 extended",
                 "keyup 18", "keydown 17", "keydown 9", "keyup 9", "keyup 17"}));
}

TEST_F(Win32Input, RawStrokesAreBareVirtualKeys) {
  raw_->press(RawKey::right);
  raw_->press(RawKey::enter);
  // No extended flag on the raw Right arrow, unlike a real one: exactly what keybd_event sends.
  EXPECT_EQ(only(recorder_.wait_for(5), {"key"}),
            (Recording{"keydown 39", "keyup 39", "keydown 13", "keyup 13"}));
}

TEST_F(Win32Input, FailSafeRefusesInputWhileThePointerRestsInAPrimaryCorner) {
  injector_->set_fail_safe(FailSafe::on);
  const int right = GetSystemMetrics(SM_CXSCREEN) - 1;
  const int bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
  for (const POINT corner :
       {POINT{0, 0}, POINT{right, 0}, POINT{0, bottom}, POINT{right, bottom}}) {
    SetCursorPos(corner.x, corner.y);
    EXPECT_THROW(injector_->move_relative(-5, -5), std::runtime_error);
    EXPECT_THROW(injector_->type_text(U"x"), std::runtime_error);
    EXPECT_EQ(cursor().x, corner.x);
    EXPECT_EQ(cursor().y, corner.y);
  }
  // Next to a corner is not a corner; and with the fail-safe off a corner is no obstacle.
  SetCursorPos(1, 0);
  EXPECT_NO_THROW(injector_->move_relative(10, 10));
  SetCursorPos(0, 0);
  injector_->set_fail_safe(FailSafe::off);
  EXPECT_NO_THROW(injector_->move_relative(10, 10));
  EXPECT_EQ(only(recorder_.settle(), {"char"}), Recording{});
}

}  // namespace
}  // namespace zovan::platform
