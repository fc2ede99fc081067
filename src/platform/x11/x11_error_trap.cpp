#include "platform/x11/x11_error_trap.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace zovan::platform::x11 {
namespace {

// Xlib keeps one error handler per process and hands it no user data, so the active trap has to
// live here. The lock lets one trap at a time swap the handler; the atomics are read by the
// handler, which may run on any thread that talks to an X server meanwhile.
std::mutex trap_lock;
std::atomic<Display*> trapped_display{nullptr};
std::atomic<XErrorHandler> previous_handler{nullptr};
std::optional<RequestError> first_error;  // written only for trapped_display, under trap_lock

int on_x_error(Display* display, XErrorEvent* event) {
  if (display != trapped_display.load()) {
    const auto previous = previous_handler.load();
    return previous != nullptr ? previous(display, event) : 0;
  }
  if (!first_error) {
    std::array<char, 256> text{};
    XGetErrorText(display, event->error_code, text.data(), static_cast<int>(text.size()));
    first_error = RequestError{event->error_code, text.data()};
  }
  return 0;
}

}  // namespace

std::optional<RequestError> run_trapping_errors(Display* display,
                                                const std::function<void()>& requests) {
  std::lock_guard guard(trap_lock);
  first_error.reset();
  trapped_display.store(display);
  previous_handler.store(XSetErrorHandler(on_x_error));
  struct Restore {
    ~Restore() {
      XSetErrorHandler(previous_handler.load());
      trapped_display.store(nullptr);
    }
  } restore;
  requests();
  XSync(display, False);
  return std::exchange(first_error, std::nullopt);
}

}  // namespace zovan::platform::x11
