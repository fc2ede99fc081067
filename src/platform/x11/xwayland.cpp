#include "platform/x11/xwayland.h"

#include <memory>
#include <string_view>

#include "platform/x11/x11_handles.h"

namespace zovan::platform::x11 {
namespace {

bool starts_with_xwayland(Display* display, Atom name) {
  const std::unique_ptr<char, decltype(&XFree)> text(XGetAtomName(display, name), &XFree);
  return text && std::string_view(text.get()).starts_with("XWAYLAND");
}

}  // namespace

bool is_xwayland(Display* display) {
  int opcode = 0, event = 0, error = 0;
  // Newer compatibility servers announce themselves with an extension; older ones only name
  // their outputs, and so their monitors, after themselves.
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
  int count = 0;
  const MonitorsHandle monitors(XRRGetMonitors(display, DefaultRootWindow(display), False, &count));
  for (int i = 0; monitors && i < count; ++i) {
    if (starts_with_xwayland(display, monitors.get()[i].name)) return true;
  }
  return false;
}

}  // namespace zovan::platform::x11
