#include "x_desk.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

namespace zovan::testing {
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

XDesk::XDesk() : display_(XOpenDisplay(nullptr)) {}

XDesk::~XDesk() {
  if (display_ == nullptr) return;
  if (layout_ != "us") use_layout("us");
  recorder_.reset();
  XCloseDisplay(display_);
}

void XDesk::paint_background(std::uint32_t rgb) {
  const Window root = DefaultRootWindow(display_);
  XSetWindowBackground(display_, root, rgb);
  XClearWindow(display_, root);
  XSync(display_, False);
}

unsigned long XDesk::show_window(int x, int y, int width, int height, std::uint32_t rgb) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = rgb;
  const Window window =
      XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, window);
  XSync(display_, False);
  return window;
}

void XDesk::recolour(unsigned long window, std::uint32_t rgb) {
  XSetWindowBackground(display_, window, rgb);
  XClearWindow(display_, window);
  XSync(display_, False);
}

void XDesk::place_pointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

std::pair<int, int> XDesk::pointer() {
  Window root = 0, child = 0;
  int x = 0, y = 0, window_x = 0, window_y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &window_x, &window_y,
                &mask);
  return {x, y};
}

bool XDesk::any_key_down() {
  char keys[32];
  XQueryKeymap(display_, keys);
  return std::any_of(std::begin(keys), std::end(keys), [](char bits) { return bits != 0; });
}

std::vector<unsigned long> XDesk::core_keymap() {
  int min = 0, max = 0, per_keycode = 0;
  XDisplayKeycodes(display_, &min, &max);
  KeySym* symbols =
      XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per_keycode);
  std::vector<unsigned long> keymap(symbols, symbols + (max - min + 1) * per_keycode);
  XFree(symbols);
  return keymap;
}

void XDesk::remove_from_keymap(const std::string& keysym) {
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

void XDesk::use_layout(const std::string& layout) {
  const std::string command = "setxkbmap -layout " + layout;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  layout_ = layout;
}

void XDesk::watch_input() {
  recorder_ = std::make_unique<RecorderProcess>(ZOVAN_INPUT_RECORDER, std::vector<std::string>{});
}

std::vector<std::string> XDesk::received(bool with_motion) {
  if (!recorder_) throw std::logic_error("received() before watch_input()");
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

std::string XDesk::text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    if (!line.starts_with("key_press ")) continue;
    const auto hex = line.substr(line.rfind(' ') + 1);
    if (hex != "-") text += decode_hex(hex);
  }
  return text;
}

void X11InputTest::SetUp() {
  // Only a desktop this test run started may receive synthetic input.
  ASSERT_NE(std::getenv("ZOVAN_XVFB_PID"), nullptr)
      << "run the X input tests under tests/support/virtual-desktop";
  ASSERT_TRUE(desk.is_open()) << "cannot open the virtual desktop's display";
  desk.place_pointer(960, 540);
  desk.watch_input();
  injector = platform::open_input_injector();
  raw_keyboard = platform::open_raw_keyboard();
}

void X11InputTest::TearDown() {
  // Whatever a test did, no key may be left down.
  if (desk.is_open()) {
    EXPECT_FALSE(desk.any_key_down()) << "a key is still held down";
  }
  injector.reset();
  raw_keyboard.reset();
}

ExtraMonitor::ExtraMonitor(_XDisplay* display, const std::string& name, int x, int y, int width,
                           int height)
    : display_(display), name_(XInternAtom(display, name.c_str(), False)) {
  XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
  monitor->name = name_;
  monitor->x = x;
  monitor->y = y;
  monitor->width = width;
  monitor->height = height;
  monitor->mwidth = width / 4;
  monitor->mheight = height / 4;
  XRRSetMonitor(display, DefaultRootWindow(display), monitor);
  XRRFreeMonitors(monitor);
  XSync(display, False);
}

ExtraMonitor::~ExtraMonitor() {
  XRRDeleteMonitor(display_, DefaultRootWindow(display_), name_);
  XSync(display_, False);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_, old_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

}  // namespace zovan::testing
