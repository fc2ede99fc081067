#pragma once

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// Keeps the process alive when the X server of `display` goes away. Xlib's default (and the
// handler Qt installs in its place) ends the process; with this, the connection is only marked
// broken and every later request on it fails, which the caller reports like any other failed X
// request. Also installs the process-wide I/O error handler again, since the toolkit replaces
// it when it starts. A connection loss on a display that did not come through here (the
// toolkit's) parks its thread for good instead: the window is gone with the X server, the
// rest of the program serves on.
void survive_connection_loss(Display* display);

// Before `display` is closed.
void forget_connection(Display* display);

}  // namespace zovan::platform::x11
