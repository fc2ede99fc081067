#pragma once

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// Whether `display` is the X11 compatibility server of a Wayland compositor, which shows only
// X11 windows and so cannot capture the desktop.
bool is_xwayland(Display* display);

}  // namespace zovan::platform::x11
