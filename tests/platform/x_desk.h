#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gtest/gtest.h>

namespace zovan::testing {

// The test's own connection to the virtual desktop, for painting what the grabber must see.
// Everything it made vanishes with the connection.
class XDesk {
 public:
  XDesk() : display_(XOpenDisplay(nullptr)) {}
  ~XDesk() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XDesk(const XDesk&) = delete;
  XDesk& operator=(const XDesk&) = delete;

  bool is_open() const { return display_ != nullptr; }
  Display* display() const { return display_; }

  // Fills the desktop background with `rgb` (0xRRGGBB).
  void paint_background(std::uint32_t rgb) {
    const Window root = DefaultRootWindow(display_);
    XSetWindowBackground(display_, root, rgb);
    XClearWindow(display_, root);
    XSync(display_, False);
  }

  // A borderless window of one colour, shown at once (no window manager runs here).
  Window show_window(int x, int y, int width, int height, std::uint32_t rgb) {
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

  void recolour(Window window, std::uint32_t rgb) {
    XSetWindowBackground(display_, window, rgb);
    XClearWindow(display_, window);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

// A RandR monitor added for the length of a test.
class ExtraMonitor {
 public:
  ExtraMonitor(Display* display, const std::string& name, int x, int y, int width, int height)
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
  ~ExtraMonitor() {
    XRRDeleteMonitor(display_, DefaultRootWindow(display_), name_);
    XSync(display_, False);
  }
  ExtraMonitor(const ExtraMonitor&) = delete;
  ExtraMonitor& operator=(const ExtraMonitor&) = delete;

 private:
  Display* display_;
  Atom name_;
};

// Sets or clears an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace zovan::testing
