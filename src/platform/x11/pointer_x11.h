#pragma once

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// Where the pointer is: root coordinates on X screen `screen`.
struct PointerPosition {
  int x = 0;
  int y = 0;
  int screen = 0;
};

struct MonitorRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

PointerPosition query_pointer(Display* display);

// The primary monitor of the default screen: the first RandR monitor when `has_monitors`
// and the server lists any, else the whole screen.
MonitorRect primary_monitor(Display* display, bool has_monitors);

// Whether (x, y) is one of the four corner pixels of `monitor`.
bool in_corner(const MonitorRect& monitor, int x, int y);

// Throws std::runtime_error when the pointer rests in a corner of the primary monitor.
void check_fail_safe(Display* display, bool has_monitors, const PointerPosition& pointer);

}  // namespace zovan::platform::x11
