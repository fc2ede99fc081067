#include "platform/x11/xtest_connection.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

namespace zovan::platform::x11 {
namespace {

std::string display_name() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr ? name : "";
}

}  // namespace

XTestConnection::XTestConnection() : display_(XOpenDisplay(nullptr)) {
  if (!display_) {
    throw std::runtime_error("cannot open the X display '" + display_name() +
                             "' for input: is DISPLAY set and the X server running?");
  }
  Display* d = display_.get();
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
    throw std::runtime_error("the X display '" + display_name() +
                             "' lacks the XTEST extension, so input cannot be injected");
  }
  int opcode = 0;
  major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &event_base, &error_base, &major, &minor)) {
    throw std::runtime_error("the X display '" + display_name() +
                             "' lacks the XKEYBOARD extension, so keys cannot be looked up");
  }
  if (XRRQueryExtension(d, &event_base, &error_base) && XRRQueryVersion(d, &major, &minor)) {
    has_monitors_ = major > 1 || (major == 1 && minor >= 5);
  }
}

void XTestConnection::settle() {
  Display* d = display_.get();
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
  }
}

}  // namespace zovan::platform::x11
