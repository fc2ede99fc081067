#include "x11_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"

namespace zovan::input::testing {
namespace {

// Button 9 is one the injector never sends.
constexpr unsigned int marker_button = 9;

std::string decode_hex(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return text;
}

}  // namespace

void X11Desktop::SetUp() {
  // Only a desktop this test run started may receive synthetic input.
  ASSERT_NE(std::getenv("ZOVAN_XVFB_PID"), nullptr)
      << "run the X input tests under tests/support/virtual-desktop";
  display_ = XOpenDisplay(nullptr);
  ASSERT_NE(display_, nullptr) << "cannot open the virtual desktop's display";
  place_pointer(960, 540);
  recorder_ = std::make_unique<RecorderProcess>(ZOVAN_INPUT_RECORDER, std::vector<std::string>{});
  injector = platform::open_input_injector();
  raw_keyboard = platform::open_raw_keyboard();
}

void X11Desktop::TearDown() {
  if (display_ == nullptr) return;
  // Whatever a test did, no key may be left down.
  char keys[32];
  XQueryKeymap(display_, keys);
  EXPECT_TRUE(std::all_of(std::begin(keys), std::end(keys), [](char bits) { return bits == 0; }))
      << "a key is still held down";
  if (layout_ != "us") use_layout("us");
  injector.reset();
  raw_keyboard.reset();
  recorder_.reset();
  XCloseDisplay(display_);
}

void X11Desktop::place_pointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

std::pair<int, int> X11Desktop::pointer() {
  Window root = 0, child = 0;
  int x = 0, y = 0, window_x = 0, window_y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &window_x, &window_y,
                &mask);
  return {x, y};
}

std::vector<unsigned long> X11Desktop::core_keymap() {
  int min = 0, max = 0, per_keycode = 0;
  XDisplayKeycodes(display_, &min, &max);
  KeySym* symbols =
      XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per_keycode);
  std::vector<unsigned long> keymap(symbols, symbols + (max - min + 1) * per_keycode);
  XFree(symbols);
  return keymap;
}

void X11Desktop::remove_from_keymap(const std::string& keysym) {
  const KeySym removed = XStringToKeysym(keysym.c_str());
  ASSERT_NE(removed, static_cast<KeySym>(NoSymbol)) << keysym;
  int min = 0, max = 0, per_keycode = 0;
  XDisplayKeycodes(display_, &min, &max);
  KeySym* symbols =
      XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per_keycode);
  for (int keycode = min; keycode <= max; ++keycode) {
    KeySym* row = symbols + (keycode - min) * per_keycode;
    if (std::find(row, row + per_keycode, removed) == row + per_keycode) continue;
    std::fill(row, row + per_keycode, static_cast<KeySym>(NoSymbol));
    XChangeKeyboardMapping(display_, keycode, per_keycode, row, 1);
  }
  XFree(symbols);
  XSync(display_, False);
  layout_ = "changed";
}

void X11Desktop::use_layout(const std::string& layout) {
  const std::string command = "setxkbmap -layout " + layout;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  layout_ = layout;
}

std::vector<std::string> X11Desktop::received(bool with_motion) {
  XTestFakeButtonEvent(display_, marker_button, True, CurrentTime);
  XTestFakeButtonEvent(display_, marker_button, False, CurrentTime);
  XSync(display_, False);
  const std::string marker_press = "button_press " + std::to_string(marker_button) + " ";
  const std::string marker_release = "button_release " + std::to_string(marker_button) + " ";
  std::vector<std::string> lines;
  for (;;) {
    const auto line = recorder_->next_line(std::chrono::seconds(5));
    if (!line) throw std::runtime_error("the recorder never saw the end marker");
    if (line->starts_with(marker_release)) return lines;
    if (line->starts_with(marker_press)) continue;
    if (!with_motion && line->starts_with("motion ")) continue;
    lines.push_back(*line);
  }
}

std::string X11Desktop::text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    if (!line.starts_with("key_press ")) continue;
    const auto hex = line.substr(line.rfind(' ') + 1);
    if (hex != "-") text += decode_hex(hex);
  }
  return text;
}

}  // namespace zovan::input::testing
