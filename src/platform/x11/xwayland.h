#pragma once

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// Whether the desktop session is a Wayland one, as the session manager tells its programs.
bool is_wayland_session();

// Whether `display` is the X11 compatibility server of a Wayland compositor, which shows only
// X11 windows and so cannot capture the desktop.
bool is_xwayland(Display* display);

}  // namespace zovan::platform::x11
