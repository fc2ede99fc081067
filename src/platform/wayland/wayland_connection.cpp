#include "platform/wayland/wayland_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <poll.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace zovan::platform::wayland {
namespace {

constexpr std::chrono::seconds answer_time{5};

std::string socket_of_session() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0' ? name : "wayland-0";
}

bool is(const char* interface, const wl_interface& known) {
  return std::strcmp(interface, known.name) == 0;
}

Output& output_of(void* data) { return *static_cast<Output*>(data); }

void on_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                 std::int32_t, const char*, const char*, std::int32_t) {
  output_of(data).mode_area.left = x;
  output_of(data).mode_area.top = y;
}
void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  output_of(data).mode_area.width = width;
  output_of(data).mode_area.height = height;
}
void on_output_done(void*, wl_output*) {}
void on_scale(void*, wl_output*, std::int32_t) {}
void on_output_name(void* data, wl_output*, const char* name) { output_of(data).name = name; }
void on_description(void*, wl_output*, const char*) {}
constexpr wl_output_listener output_listener{on_geometry, on_mode,        on_output_done,
                                             on_scale,    on_output_name, on_description};

void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  output_of(data).area.left = x;
  output_of(data).area.top = y;
}
void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  output_of(data).area.width = width;
  output_of(data).area.height = height;
}
void on_xdg_done(void*, zxdg_output_v1*) {}
void on_xdg_name(void* data, zxdg_output_v1*, const char* name) {
  if (output_of(data).name.empty()) output_of(data).name = name;
}
void on_xdg_description(void*, zxdg_output_v1*, const char*) {}
constexpr zxdg_output_v1_listener xdg_output_listener{on_logical_position, on_logical_size,
                                                      on_xdg_done, on_xdg_name, on_xdg_description};

void on_sync_done(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
constexpr wl_callback_listener sync_listener{on_sync_done};

}  // namespace

WaylandConnection::WaylandConnection(const Wanted& wanted)
    : wanted_(wanted), socket_name_(socket_of_session()) {
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    const int error = errno;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    throw std::runtime_error("cannot connect to the Wayland compositor '" + socket_name_ +
                             "' (in XDG_RUNTIME_DIR " + (runtime ? runtime : "(not set)") +
                             "): " + std::strerror(error));
  }
  static constexpr wl_registry_listener listener{&WaylandConnection::on_global,
                                                 &WaylandConnection::on_global_remove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
  try {
    sync();  // the globals
    if (xdg_output_manager_ != nullptr) {
      for (const auto& output : outputs_) watch_xdg_output(*output);
    }
    sync();  // what the outputs and the seat say of themselves
  } catch (...) {
    release();
    throw;
  }
}

WaylandConnection::~WaylandConnection() { release(); }

void WaylandConnection::release() {
  if (display_ == nullptr) return;
  for (const auto& output : outputs_) {
    if (output->xdg_output != nullptr) zxdg_output_v1_destroy(output->xdg_output);
    wl_output_destroy(output->output);
  }
  outputs_.clear();
  if (xdg_output_manager_ != nullptr) zxdg_output_manager_v1_destroy(xdg_output_manager_);
  if (keyboard_manager_ != nullptr) zwp_virtual_keyboard_manager_v1_destroy(keyboard_manager_);
  if (pointer_manager_ != nullptr) zwlr_virtual_pointer_manager_v1_destroy(pointer_manager_);
  if (screencopy_ != nullptr) zwlr_screencopy_manager_v1_destroy(screencopy_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
  display_ = nullptr;
}

void WaylandConnection::on_global(void* data, wl_registry* registry, std::uint32_t name,
                                  const char* interface, std::uint32_t version) {
  auto& self = *static_cast<WaylandConnection*>(data);
  const Wanted& wanted = self.wanted_;
  auto bind = [&](const wl_interface& known, std::uint32_t highest) {
    return wl_registry_bind(registry, name, &known, std::min(version, highest));
  };
  if (is(interface, wl_output_interface)) {
    if (wanted.outputs) self.bind_output(name, version);
  } else if (is(interface, zxdg_output_manager_v1_interface)) {
    if (wanted.outputs && self.xdg_output_manager_ == nullptr) {
      // Version 2 and later name the outputs; 3 drops the events' own done.
      self.xdg_output_manager_ =
          static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 3));
    }
  } else if (is(interface, wl_seat_interface)) {
    // The first seat is the user's; a desktop with several seats gives the others later names.
    if (wanted.seat && self.seat_ == nullptr) {
      self.seat_ = static_cast<wl_seat*>(bind(wl_seat_interface, 1));
    }
  } else if (is(interface, wl_shm_interface)) {
    if (wanted.shm && self.shm_ == nullptr)
      self.shm_ = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
  } else if (is(interface, zwlr_screencopy_manager_v1_interface)) {
    if (wanted.screencopy && self.screencopy_ == nullptr) {
      self.screencopy_version_ = std::min<std::uint32_t>(version, 3);
      self.screencopy_ =
          static_cast<zwlr_screencopy_manager_v1*>(bind(zwlr_screencopy_manager_v1_interface, 3));
    }
  } else if (is(interface, zwlr_virtual_pointer_manager_v1_interface)) {
    if (wanted.virtual_pointer && self.pointer_manager_ == nullptr) {
      self.pointer_manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
          bind(zwlr_virtual_pointer_manager_v1_interface, 1));
    }
  } else if (is(interface, zwp_virtual_keyboard_manager_v1_interface)) {
    if (wanted.virtual_keyboard && self.keyboard_manager_ == nullptr) {
      self.keyboard_manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
          bind(zwp_virtual_keyboard_manager_v1_interface, 1));
    }
  }
}

void WaylandConnection::on_global_remove(void* data, wl_registry*, std::uint32_t name) {
  // Of the globals bound here only outputs come and go while a desktop runs (a monitor unplugged).
  auto& outputs = static_cast<WaylandConnection*>(data)->outputs_;
  const auto gone = std::find_if(outputs.begin(), outputs.end(), [name](const auto& output) {
    return output->global_name == name;
  });
  if (gone == outputs.end()) return;
  if ((*gone)->xdg_output != nullptr) zxdg_output_v1_destroy((*gone)->xdg_output);
  wl_output_destroy((*gone)->output);
  outputs.erase(gone);
}

void WaylandConnection::bind_output(std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<Output>();
  output->global_name = name;
  output->output = static_cast<wl_output*>(
      wl_registry_bind(registry_, name, &wl_output_interface, std::min<std::uint32_t>(version, 4)));
  wl_output_add_listener(output->output, &output_listener, output.get());
  if (xdg_output_manager_ != nullptr) watch_xdg_output(*output);
  outputs_.push_back(std::move(output));
}

void WaylandConnection::watch_xdg_output(Output& output) {
  if (output.xdg_output != nullptr) return;
  output.xdg_output = zxdg_output_manager_v1_get_xdg_output(xdg_output_manager_, output.output);
  zxdg_output_v1_add_listener(output.xdg_output, &xdg_output_listener, &output);
}

void WaylandConnection::sync() {
  bool done = false;
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &sync_listener, &done);
  try {
    wait_until([&done] { return done; }, answer_time, "the compositor's answer");
  } catch (...) {
    wl_callback_destroy(callback);
    throw;
  }
  wl_callback_destroy(callback);
}

void WaylandConnection::wait_until(const std::function<bool()>& done,
                                   std::chrono::milliseconds timeout, std::string_view what) {
  if (!wait_at_most(done, timeout)) {
    throw std::runtime_error("the Wayland compositor '" + socket_name_ + "' did not send " +
                             std::string(what) + " within " + std::to_string(timeout.count()) +
                             " ms");
  }
}

bool WaylandConnection::wait_at_most(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (wl_display_dispatch_pending(display_) < 0) check();
    if (done()) return true;
    if (wl_display_prepare_read(display_) != 0) continue;  // more events came in meanwhile
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      send_error_ = errno;
      wl_display_cancel_read(display_);
      check();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      wl_display_cancel_read(display_);
      return false;
    }
    pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready <= 0) {
      wl_display_cancel_read(display_);
      if (ready < 0 && errno != EINTR) {
        throw std::runtime_error("cannot wait for the Wayland compositor: " +
                                 std::string(std::strerror(errno)));
      }
      continue;
    }
    if (wl_display_read_events(display_) < 0) check();
  }
}

bool WaylandConnection::broken() const {
  return send_error_ != 0 || wl_display_get_error(display_) != 0;
}

void WaylandConnection::check() const {
  const int error = send_error_ != 0 ? send_error_ : wl_display_get_error(display_);
  if (error == 0) return;
  std::string why = std::strerror(error);
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    why = "it refused a request (error " + std::to_string(code) + " of " +
          (interface != nullptr ? interface->name : "an object") + ")";
  }
  throw std::runtime_error("the connection to the Wayland compositor '" + socket_name_ +
                           "' broke: " + why);
}

MonitorList monitor_list(const WaylandConnection& connection) {
  MonitorList list{CaptureRegion{}};
  for (const auto& output : connection.outputs()) {
    const CaptureRegion& area = output->xdg_output != nullptr ? output->area : output->mode_area;
    if (area.width > 0 && area.height > 0) list.push_back(area);
  }
  if (list.size() > 1) {
    int left = list[1].left, top = list[1].top, right = left, bottom = top;
    for (std::size_t i = 1; i < list.size(); ++i) {
      left = std::min(left, list[i].left);
      top = std::min(top, list[i].top);
      right = std::max(right, list[i].left + list[i].width);
      bottom = std::max(bottom, list[i].top + list[i].height);
    }
    list[0] = {left, top, right - left, bottom - top};
  }
  return list;
}

}  // namespace zovan::platform::wayland
