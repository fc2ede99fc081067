#include "platform/x11/x11_connection_loss.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zovan::platform::x11 {
namespace {

// The connections opened by the capture and input code; Xlib's handler is process-wide.
struct OwnConnections {
  std::mutex mutex;
  std::vector<Display*> displays;

  bool contains(Display* display) {
    std::lock_guard lock(mutex);
    return std::find(displays.begin(), displays.end(), display) != displays.end();
  }
};

OwnConnections& own_connections() {
  static OwnConnections connections;
  return connections;
}

// Xlib has marked the display broken; its exit handler comes next.
int on_io_error(Display* display) {
  if (!own_connections().contains(display)) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  return 0;
}

void keep_running(Display*, void*) {}

}  // namespace

void survive_connection_loss(Display* display) {
  {
    auto& own = own_connections();
    std::lock_guard lock(own.mutex);
    own.displays.push_back(display);
  }
  XSetIOErrorExitHandler(display, keep_running, nullptr);
  XSetIOErrorHandler(on_io_error);
}

void forget_connection(Display* display) {
  auto& own = own_connections();
  std::lock_guard lock(own.mutex);
  std::erase(own.displays, display);
}

}  // namespace zovan::platform::x11
