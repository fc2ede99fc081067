#pragma once

#include <chrono>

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

// The fail-safe's test. Asking the server for its monitors costs a round trip on every
// injected event, so the answer is kept for a moment: a monitor change reaches the fail-safe
// within refresh_time. Used under the connection's lock.
class FailSafeCorners {
 public:
  static constexpr std::chrono::milliseconds refresh_time{500};

  explicit FailSafeCorners(bool has_monitors) : has_monitors_(has_monitors) {}

  // Throws std::runtime_error when `pointer` rests in a corner of the primary monitor.
  void check(Display* display, const PointerPosition& pointer);

 private:
  bool has_monitors_;
  MonitorRect primary_;
  std::chrono::steady_clock::time_point read_at_{};
  bool read_ = false;
};

}  // namespace zovan::platform::x11
