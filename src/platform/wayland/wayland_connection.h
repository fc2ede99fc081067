#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wayland-client.h>

#include "platform/screen_source.h"

struct zwlr_screencopy_manager_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace zovan::platform::wayland {

// One output as the compositor describes it: where it sits in the desktop layout and its size
// there, in layout units (pixels, on an output of scale 1).
struct Output {
  std::uint32_t global_name = 0;
  wl_output* output = nullptr;
  zxdg_output_v1* xdg_output = nullptr;
  CaptureRegion area;
  std::string name;
  // From wl_output, used where the compositor offers no xdg_output.
  CaptureRegion mode_area;
};

// Which of the globals a user of the connection needs; the connection binds only those.
struct Wanted {
  bool outputs = false;
  bool seat = false;
  bool shm = false;
  bool screencopy = false;
  bool virtual_pointer = false;
  bool virtual_keyboard = false;
};

// One client connection to the session's compositor ($WAYLAND_DISPLAY) with the globals this
// program uses. Not for concurrent use: one thread at a time, which the owner arranges.
class WaylandConnection {
 public:
  // Connects and binds what `wanted` names, as far as the compositor offers it. Throws
  // std::runtime_error naming the socket when no compositor answers there.
  explicit WaylandConnection(const Wanted& wanted);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* display() const { return display_; }
  wl_seat* seat() const { return seat_; }
  wl_shm* shm() const { return shm_; }
  zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
  std::uint32_t screencopy_version() const { return screencopy_version_; }
  zwlr_virtual_pointer_manager_v1* virtual_pointer_manager() const { return pointer_manager_; }
  zwp_virtual_keyboard_manager_v1* virtual_keyboard_manager() const { return keyboard_manager_; }

  // The outputs in the order the compositor announced them, as of the last sync().
  const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }

  // Sends what is queued and waits until the compositor has handled it, taking in the events it
  // sent meanwhile (outputs added or removed). Throws std::runtime_error once the connection broke.
  void sync();
  // Sends what is queued and handles events until `done` holds. Throws std::runtime_error when
  // the connection breaks or `timeout` passes first, saying it waited for `what`.
  void wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                  std::string_view what);
  // The same, but false when `timeout` passes first.
  bool wait_at_most(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Throws std::runtime_error describing the failure when the connection has broken.
  void check() const;
  // Whether the connection has broken: the compositor went away or refused a request.
  bool broken() const;
  // The compositor's socket, for messages: "wayland-1", or the path it was given.
  const std::string& socket_name() const { return socket_name_; }

 private:
  static void on_global(void* data, wl_registry* registry, std::uint32_t name,
                        const char* interface, std::uint32_t version);
  static void on_global_remove(void* data, wl_registry* registry, std::uint32_t name);
  void bind_output(std::uint32_t name, std::uint32_t version);
  void watch_xdg_output(Output& output);
  void release();

  Wanted wanted_;
  std::string socket_name_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_screencopy_manager_v1* screencopy_ = nullptr;
  std::uint32_t screencopy_version_ = 0;
  zwlr_virtual_pointer_manager_v1* pointer_manager_ = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboard_manager_ = nullptr;
  zxdg_output_manager_v1* xdg_output_manager_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  // Why sending failed, when it did: libwayland keeps a lost socket to itself (EPIPE).
  int send_error_ = 0;
};

// The monitor list of a connection's outputs: entry 0 the box around all of them, then each
// output in the compositor's order.
MonitorList monitor_list(const WaylandConnection& connection);

}  // namespace zovan::platform::wayland
