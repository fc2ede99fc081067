#pragma once

namespace zovan::platform::linux_desktop {

// Whether the desktop session is a Wayland one, as the session manager tells its programs
// (WAYLAND_DISPLAY, XDG_SESSION_TYPE).
bool is_wayland_session();

}  // namespace zovan::platform::linux_desktop
