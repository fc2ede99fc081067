#pragma once

#include <memory>
#include <mutex>

#include <X11/Xlib.h>

namespace zovan::platform::x11 {

// One connection to the X server for synthetic input, checked for the XTEST and XKB extensions.
// Xlib connections are not for concurrent use: every use goes through lock().
class XTestConnection {
 public:
  // Opens $DISPLAY. Throws std::runtime_error naming the display when it cannot be opened or
  // lacks an extension.
  XTestConnection();

  // Exclusive use of the connection until the returned lock goes.
  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
  // Valid for the connection's life; use only while holding lock().
  Display* display() const { return display_.get(); }
  // Whether the server lists monitors (RandR 1.5 or later).
  bool has_monitors() const { return has_monitors_; }

  // Waits until the server has carried out every request sent so far, then drops the events
  // every client gets (keymap changes), keeping Xlib's keymap copy current. Call while locked.
  void settle();

 private:
  struct Closer {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  std::unique_ptr<Display, Closer> display_;
  std::mutex mutex_;
  bool has_monitors_ = false;
};

}  // namespace zovan::platform::x11
