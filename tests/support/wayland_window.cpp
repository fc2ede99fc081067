// A small Wayland client for the tests on a headless compositor: one fullscreen window per
// output, each filled with the colour given for it, that writes every pointer and key event it
// receives to standard output, one line each, flushed. Positions are desktop coordinates (the
// output's place in the layout plus the position on the window):
//
//   ready                          every window is up and shown in its colour
//   key_press <keysym> <text>      keysym name, text as UTF-8 hex or "-"
//   key_release <keysym>
//   button_press <n> <x> <y>       n as X11 numbers them: 1 left, 2 middle, 3 right
//   button_release <n> <x> <y>
//   scroll <notches>               vertical wheel, negative upwards
//   motion <x> <y>
//
// Usage: wayland_window [--times] [--alternate MS] RRGGBB...   (one colour per output, in the
// compositor's order)
// With --times every event line ends with " @<ns>": CLOCK_MONOTONIC in nanoseconds when the
// event was read from the compositor. With --alternate the first window swaps its colour with
// the second's every MS milliseconds, a screen that keeps changing. Runs until killed.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

bool with_times = false;

std::string at() {
  if (!with_times) return "";
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return " @" + std::to_string(static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

void say(const std::string& line) {
  std::printf("%s%s\n", line.c_str(), at().c_str());
  std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "wayland_window: %s\n", why.c_str());
  std::exit(1);
}

struct Window {
  wl_output* output = nullptr;
  zxdg_output_v1* xdg_output = nullptr;
  int x = 0, y = 0;  // the output's place in the layout
  std::uint32_t colour = 0;
  wl_surface* surface = nullptr;
  xdg_surface* shell_surface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  int width = 0, height = 0;
  bool shown = false;
  std::uint32_t other_colour = 0;  // what --alternate swaps with
};

struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zxdg_output_manager_v1* output_manager = nullptr;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  std::vector<std::unique_ptr<Window>> windows;
  Window* under_pointer = nullptr;
  double pointer_x = 0, pointer_y = 0;
  xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
};
Client client;

std::string position() {
  const Window* w = client.under_pointer;
  const int x = (w ? w->x : 0) + static_cast<int>(client.pointer_x);
  const int y = (w ? w->y : 0) + static_cast<int>(client.pointer_y);
  return std::to_string(x) + " " + std::to_string(y);
}

Window* window_of(wl_surface* surface) {
  for (auto& w : client.windows) {
    if (w->surface == surface) return w.get();
  }
  return nullptr;
}

wl_buffer* filled_buffer(int width, int height, std::uint32_t colour) {
  const int stride = width * 4;
  const std::size_t size = static_cast<std::size_t>(stride) * height;
  const int fd = memfd_create("wayland_window", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) fail("no shared memory");
  auto* pixels =
      static_cast<std::uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (pixels == MAP_FAILED) fail("cannot map shared memory");
  for (std::size_t i = 0; i < size / 4; ++i) pixels[i] = 0xff000000u | colour;
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(client.shm, fd, static_cast<std::int32_t>(size));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

// Pointer: positions on the window under it, buttons and the wheel.
void on_enter(void*, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  client.under_pointer = window_of(surface);
  client.pointer_x = wl_fixed_to_double(x);
  client.pointer_y = wl_fixed_to_double(y);
  say("motion " + position());
}
void on_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) { client.under_pointer = nullptr; }
void on_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  client.pointer_x = wl_fixed_to_double(x);
  client.pointer_y = wl_fixed_to_double(y);
  say("motion " + position());
}
void on_button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
               std::uint32_t state) {
  const int number = button == BTN_LEFT     ? 1
                     : button == BTN_MIDDLE ? 2
                     : button == BTN_RIGHT  ? 3
                                            : 0;
  say(std::string(state == WL_POINTER_BUTTON_STATE_PRESSED ? "button_press " : "button_release ") +
      std::to_string(number) + " " + position());
}
void on_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void on_frame(void*, wl_pointer*) {}
void on_axis_source(void*, wl_pointer*, std::uint32_t) {}
void on_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void on_axis_discrete(void*, wl_pointer*, std::uint32_t axis, std::int32_t discrete) {
  if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) say("scroll " + std::to_string(discrete));
}
constexpr wl_pointer_listener pointer_listener{on_enter,       on_leave,     on_motion,
                                               on_button,      on_axis,      on_frame,
                                               on_axis_source, on_axis_stop, on_axis_discrete};

// Keyboard: keysyms through the map the compositor sends, as a program would read them.
void on_keymap(void*, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) fail("cannot map the keymap");
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(client.xkb, static_cast<const char*>(text),
                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap == nullptr) fail("the compositor sent a keymap xkbcommon refuses");
  if (client.state != nullptr) xkb_state_unref(client.state);
  if (client.keymap != nullptr) xkb_keymap_unref(client.keymap);
  client.keymap = keymap;
  client.state = xkb_state_new(keymap);
}
void on_key_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_key_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void on_key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
            std::uint32_t state) {
  if (client.state == nullptr) return;
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(client.state, key + 8);
  char name[64];
  xkb_keysym_get_name(keysym, name, sizeof name);
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    say(std::string("key_release ") + name);
    return;
  }
  char text[16] = {};
  const int length = xkb_keysym_to_utf8(keysym, text, sizeof text);
  std::string hex;
  for (int i = 0; i + 1 < length; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(text[i]));
    hex += digits;
  }
  say(std::string("key_press ") + name + " " + (hex.empty() ? "-" : hex));
}
void on_modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                  std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  if (client.state != nullptr)
    xkb_state_update_mask(client.state, depressed, latched, locked, 0, 0, group);
}
void on_repeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
constexpr wl_keyboard_listener keyboard_listener{on_keymap, on_key_enter, on_key_leave,
                                                 on_key,    on_modifiers, on_repeat};

// The seat's devices are taken the moment it has them: a headless seat gains them only when a
// virtual device appears.
void on_capabilities(void*, wl_seat* seat, std::uint32_t caps) {
  if ((caps & WL_SEAT_CAPABILITY_POINTER) && client.pointer == nullptr) {
    client.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(client.pointer, &pointer_listener, nullptr);
  }
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && client.keyboard == nullptr) {
    client.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(client.keyboard, &keyboard_listener, nullptr);
  }
}
void on_seat_name(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener seat_listener{on_capabilities, on_seat_name};

void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
constexpr xdg_wm_base_listener wm_base_listener{on_ping};

void on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                           wl_array*) {
  auto* w = static_cast<Window*>(data);
  if (width > 0 && height > 0) w->width = width, w->height = height;
}
void on_toplevel_close(void*, xdg_toplevel*) {}
void on_configure_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void on_wm_capabilities(void*, xdg_toplevel*, wl_array*) {}
constexpr xdg_toplevel_listener toplevel_listener{on_toplevel_configure, on_toplevel_close,
                                                  on_configure_bounds, on_wm_capabilities};

void on_surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* w = static_cast<Window*>(data);
  xdg_surface_ack_configure(surface, serial);
  // The first configure may leave the size to us; the window is mapped small, and the
  // compositor then asks for the output's size.
  const bool sized = w->width > 0 && w->height > 0;
  const int width = sized ? w->width : 64, height = sized ? w->height : 64;
  if (w->buffer != nullptr) wl_buffer_destroy(w->buffer);
  w->buffer = filled_buffer(width, height, w->colour);
  wl_surface_attach(w->surface, w->buffer, 0, 0);
  wl_surface_damage(w->surface, 0, 0, width, height);
  wl_surface_commit(w->surface);
  w->shown = sized;
}
constexpr xdg_surface_listener surface_listener{on_surface_configure};

void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  static_cast<Window*>(data)->x = x;
  static_cast<Window*>(data)->y = y;
}
void on_logical_size(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void on_xdg_output_done(void*, zxdg_output_v1*) {}
void on_xdg_output_name(void*, zxdg_output_v1*, const char*) {}
void on_xdg_output_description(void*, zxdg_output_v1*, const char*) {}
constexpr zxdg_output_v1_listener xdg_output_listener{on_logical_position, on_logical_size,
                                                      on_xdg_output_done, on_xdg_output_name,
                                                      on_xdg_output_description};

void on_global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  const auto bind = [&](const wl_interface& known, std::uint32_t highest) {
    return wl_registry_bind(registry, name, &known, version < highest ? version : highest);
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    client.compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    client.shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    client.wm_base = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(client.wm_base, &wm_base_listener, nullptr);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    client.output_manager =
        static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 2));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && client.seat == nullptr) {
    client.seat = static_cast<wl_seat*>(bind(wl_seat_interface, 5));
    wl_seat_add_listener(client.seat, &seat_listener, nullptr);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto w = std::make_unique<Window>();
    w->output = static_cast<wl_output*>(bind(wl_output_interface, 1));
    client.windows.push_back(std::move(w));
  }
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener registry_listener{on_global, on_global_remove};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint32_t> colours;
  int alternate_ms = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--times") == 0) {
      with_times = true;
    } else if (std::strcmp(argv[i], "--alternate") == 0 && i + 1 < argc) {
      alternate_ms = std::atoi(argv[++i]);
    } else {
      colours.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 16)));
    }
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) fail("cannot connect to the compositor");
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, nullptr);
  wl_display_roundtrip(display);
  if (!client.compositor || !client.shm || !client.wm_base || !client.output_manager) {
    fail("the compositor lacks wl_compositor, wl_shm, xdg_wm_base or xdg-output");
  }
  if (colours.size() != client.windows.size()) {
    fail(std::to_string(client.windows.size()) + " outputs but " + std::to_string(colours.size()) +
         " colours");
  }
  for (std::size_t i = 0; i < client.windows.size(); ++i) {
    Window& w = *client.windows[i];
    w.colour = colours[i];
    w.xdg_output = zxdg_output_manager_v1_get_xdg_output(client.output_manager, w.output);
    zxdg_output_v1_add_listener(w.xdg_output, &xdg_output_listener, &w);
    w.surface = wl_compositor_create_surface(client.compositor);
    w.shell_surface = xdg_wm_base_get_xdg_surface(client.wm_base, w.surface);
    xdg_surface_add_listener(w.shell_surface, &surface_listener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.shell_surface);
    xdg_toplevel_add_listener(w.toplevel, &toplevel_listener, &w);
    xdg_toplevel_set_app_id(w.toplevel, "zovan-test-window");
    xdg_toplevel_set_fullscreen(w.toplevel, w.output);
    wl_surface_commit(w.surface);
  }
  for (;;) {
    bool all_shown = true;
    for (const auto& w : client.windows) all_shown = all_shown && w->shown;
    if (all_shown) break;
    if (wl_display_dispatch(display) < 0) fail("the compositor went away");
  }
  wl_display_roundtrip(display);
  std::printf("ready\n");  // no time: not an event
  std::fflush(stdout);
  if (alternate_ms <= 0 || client.windows.size() < 2) {
    while (wl_display_dispatch(display) >= 0) {
    }
    fail("the compositor went away");
  }
  Window& changing = *client.windows[0];
  changing.other_colour = client.windows[1]->colour;
  wl_buffer* buffers[2] = {changing.buffer,
                           filled_buffer(changing.width, changing.height, changing.other_colour)};
  for (int turn = 1;; ++turn) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(alternate_ms);
    while (std::chrono::steady_clock::now() < until) {
      wl_display_dispatch_pending(display);
      wl_display_flush(display);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd readable{wl_display_get_fd(display), POLLIN, 0};
      if (poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0))) > 0 &&
          wl_display_dispatch(display) < 0) {
        fail("the compositor went away");
      }
    }
    wl_surface_attach(changing.surface, buffers[turn % 2], 0, 0);
    wl_surface_damage(changing.surface, 0, 0, changing.width, changing.height);
    wl_surface_commit(changing.surface);
    if (wl_display_flush(display) < 0) fail("the compositor went away");
  }
}
