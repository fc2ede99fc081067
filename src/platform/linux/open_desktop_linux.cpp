// The desktop facilities of a Linux session: through the Wayland compositor when the session is
// a Wayland one and the compositor offers what they need, through the X server otherwise.
#include <stdexcept>
#include <string>

#include "core/diagnostics.h"
#include "platform/input_injection.h"
#include "platform/linux/session_type.h"
#include "platform/raw_keyboard.h"
#include "platform/screen_source.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/x11/screen_source_x11.h"
#include "platform/x11/x11_desktop.h"

namespace zovan::platform {
namespace {

// Wayland first; then X11, which on a Wayland session is either an X server the user named
// in DISPLAY (a nested one, a test's) or the compatibility server, which sees only X11 windows.
template <typename Facility, typename OpenWayland, typename OpenX11, typename OnFallback>
Facility open_for_session(OpenWayland open_wayland, OpenX11 open_x11, OnFallback on_fallback) {
  if (!linux_desktop::is_wayland_session()) return open_x11();
  try {
    return open_wayland();
  } catch (const std::runtime_error& wayland_failure) {
    try {
      Facility facility = open_x11();
      on_fallback(wayland_failure.what());
      return facility;
    } catch (const std::runtime_error& x11_failure) {
      throw std::runtime_error(std::string(wayland_failure.what()) +
                               "; and through X11: " + x11_failure.what());
    }
  }
}

void say_input_goes_through_x11(const std::string& why) {
  write_diagnostic("Error: " + why +
                   "; input goes through X11 instead, which reaches only X11 windows on a "
                   "Wayland desktop");
}

}  // namespace

std::unique_ptr<ScreenSource> open_screen_source() {
  return open_for_session<std::unique_ptr<ScreenSource>>(
      wayland::open_wayland_screen_source,
      [] { return x11::open_x11_screen_source(x11::PixelTransfer::shared_memory_when_possible); },
      [](const std::string&) {});
}

std::unique_ptr<InputInjector> open_input_injector() {
  return open_for_session<std::unique_ptr<InputInjector>>(wayland::open_wayland_input_injector,
                                                          x11::open_x11_input_injector,
                                                          say_input_goes_through_x11);
}

std::unique_ptr<RawKeyboard> open_raw_keyboard() {
  // The injector has said it already when input falls back.
  return open_for_session<std::unique_ptr<RawKeyboard>>(
      wayland::open_wayland_raw_keyboard, x11::open_x11_raw_keyboard, [](const std::string&) {});
}

}  // namespace zovan::platform
