#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/input_injector.h"
#include "input/raw_keyboard.h"

#include "recorder_process.h"

// Xlib's macros (None, Bool...) break GoogleTest, so no X header here.
struct _XDisplay;

namespace zovan::input::testing {

// A test on the virtual desktop the test run started (tests/support/virtual-desktop): the real
// injector and raw keyboard, the recorder window over the whole screen, and a connection of the
// test's own to place the pointer and to mark the end of what a step injected.
class X11Desktop : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the pointer at (x, y) through the test's own connection.
  void place_pointer(int x, int y);
  // Where the X server has the pointer now.
  std::pair<int, int> pointer();
  // The keyboard map as core clients see it, keysyms of every keycode.
  std::vector<unsigned long> core_keymap();
  // Takes the keysym named `keysym` off every key, as a keymap without it would be; the
  // layout is set afresh after the test.
  void remove_from_keymap(const std::string& keysym);
  // Switches the keyboard layout with setxkbmap ("us", "es", "de").
  void use_layout(const std::string& layout);

  // What the recorder received since the last call, motion left out unless asked for, up to a
  // marker the test sends after the injector returned: everything injected before it is there.
  std::vector<std::string> received(bool with_motion = false);
  // The text the received key presses typed, in order.
  std::string typed_text() { return text_of(received()); }
  // The text the key presses among `lines` typed.
  static std::string text_of(const std::vector<std::string>& lines);

  std::unique_ptr<InputInjector> injector;
  std::unique_ptr<RawKeyboard> raw_keyboard;

 private:
  _XDisplay* display_ = nullptr;
  std::unique_ptr<RecorderProcess> recorder_;
  std::string layout_ = "us";
};

}  // namespace zovan::input::testing
