#include "platform/x11/pointer_x11.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <X11/extensions/Xrandr.h>

namespace zovan::platform::x11 {
namespace {

struct MonitorsDeleter {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

}  // namespace

PointerPosition query_pointer(Display* display) {
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x,
                &window_y, &mask);
  PointerPosition pointer{root_x, root_y, DefaultScreen(display)};
  // On a server with several X screens the pointer may be on another one.
  for (int screen = 0; screen < ScreenCount(display); ++screen) {
    if (RootWindow(display, screen) == root) pointer.screen = screen;
  }
  return pointer;
}

MonitorRect primary_monitor(Display* display, bool has_monitors) {
  const int screen = DefaultScreen(display);
  if (has_monitors) {
    int count = 0;
    std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> monitors(
        XRRGetMonitors(display, RootWindow(display, screen), True, &count));
    // The server lists the primary monitor first.
    if (monitors && count > 0) {
      return {monitors.get()[0].x, monitors.get()[0].y, monitors.get()[0].width,
              monitors.get()[0].height};
    }
  }
  return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

bool in_corner(const MonitorRect& monitor, int x, int y) {
  const int right = monitor.x + monitor.width - 1;
  const int bottom = monitor.y + monitor.height - 1;
  return (x == monitor.x || x == right) && (y == monitor.y || y == bottom);
}

void FailSafeCorners::check(Display* display, const PointerPosition& pointer) {
  if (pointer.screen != DefaultScreen(display)) return;
  const auto now = std::chrono::steady_clock::now();
  if (!read_ || now - read_at_ >= refresh_time) {
    primary_ = primary_monitor(display, has_monitors_);
    read_at_ = now;
    read_ = true;
  }
  if (in_corner(primary_, pointer.x, pointer.y)) {
    throw std::runtime_error(
        "fail-safe: the pointer rests in a corner of the primary monitor (at " +
        std::to_string(pointer.x) + "," + std::to_string(pointer.y) +
        "); no input is injected until it is moved away from the corner");
  }
}

}  // namespace zovan::platform::x11
