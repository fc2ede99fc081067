#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"

#include "recorder_process.h"

// Xlib's macros (None, Bool...) break GoogleTest, so no X header here: windows and atoms are the
// unsigned longs Xlib calls Window and Atom.
struct _XDisplay;

namespace zovan::testing {

// The test's own connection to the virtual desktop the test run started
// (tests/support/virtual-desktop): paints what a grabber must see, places the pointer, reads and
// changes the keyboard map and, once watch_input() ran, reads back what was injected. Everything
// it made (windows, keymap changes, a layout other than us) goes with it.
class XDesk {
 public:
  XDesk();
  ~XDesk();
  XDesk(const XDesk&) = delete;
  XDesk& operator=(const XDesk&) = delete;

  bool is_open() const { return display_ != nullptr; }
  _XDisplay* display() const { return display_; }

  // Fills the desktop background with `rgb` (0xRRGGBB).
  void paint_background(std::uint32_t rgb);
  // A borderless window of one colour, shown at once (no window manager runs here).
  unsigned long show_window(int x, int y, int width, int height, std::uint32_t rgb);
  void recolour(unsigned long window, std::uint32_t rgb);

  // Puts the pointer at (x, y).
  void place_pointer(int x, int y);
  // Where the X server has the pointer now.
  std::pair<int, int> pointer();
  // Whether the X server has any key down now.
  bool any_key_down();
  // The keyboard map as core clients see it, keysyms of every keycode.
  std::vector<unsigned long> core_keymap();
  // Takes the keysym named `keysym` off every key, as a keymap without it would be.
  void remove_from_keymap(const std::string& keysym);
  // Switches the keyboard layout with setxkbmap ("us", "es", "de").
  void use_layout(const std::string& layout);

  // Starts the recorder window over the whole screen, which received() reads.
  void watch_input();
  // What the recorder received since the last call, motion left out unless asked for, up to a
  // marker sent now: everything injected before the call is there.
  std::vector<std::string> received(bool with_motion = false);
  // The text the received key presses typed, in order, as UTF-8.
  std::string typed_text() { return text_of(received()); }
  // The text the key presses among `lines` typed.
  static std::string text_of(const std::vector<std::string>& lines);

 private:
  _XDisplay* display_;
  std::unique_ptr<RecorderProcess> recorder_;
  std::string layout_ = "us";
};

// The real injector and raw keyboard on the virtual desktop, what they inject read back by the
// desk's recorder; the pointer starts at 960,540 and no key may be down at the end.
class X11InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  XDesk desk;
  std::unique_ptr<platform::InputInjector> injector;
  std::unique_ptr<platform::RawKeyboard> raw_keyboard;
};

// A RandR monitor added for the length of a test.
class ExtraMonitor {
 public:
  ExtraMonitor(_XDisplay* display, const std::string& name, int x, int y, int width, int height);
  ~ExtraMonitor();
  ExtraMonitor(const ExtraMonitor&) = delete;
  ExtraMonitor& operator=(const ExtraMonitor&) = delete;

 private:
  _XDisplay* display_;
  unsigned long name_;
};

// Sets or clears an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace zovan::testing
