#pragma once

#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace zovan::platform::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
// One connection to an X server, closed when the handle goes.
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
// An XImage whose pixel memory Xlib allocated (XGetImage, XCreateImage with malloc'd data).
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

struct MonitorsFreer {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};
// The array XRRGetMonitors returns.
using MonitorsHandle = std::unique_ptr<XRRMonitorInfo, MonitorsFreer>;

}  // namespace zovan::platform::x11
