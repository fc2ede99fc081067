#include "app/event_table.h"

#include "input/key_handlers.h"
#include "input/pointer_handlers.h"
#include "screen/monitor_handlers.h"
#include "screen/stream_screen.h"

namespace zovan {

void register_event_handlers(net::EventServer& server, HandlerFacilities f) {
  using boost::json::value;
  EventSink& clients = server;
  server.on("connect", [f, &clients](const value&) { screen::handle_connect(f.open_screen, clients); });
  server.on("request_monitors", [f, &clients](const value&) {
    screen::handle_request_monitors(f.open_screen, clients);
  });
  server.on("change_monitor",
            [f](const value& data) { screen::handle_change_monitor(data, f.state); });
  server.on("toggle_stream",
            [f](const value& data) { screen::handle_toggle_stream(data, f.state); });
  server.on("mouse_move", [f](const value& data) { input::handle_mouse_move(data, f.injector); });
  server.on("mouse_click", [f](const value& data) { input::handle_mouse_click(data, f.injector); });
  server.on("mouse_scroll",
            [f](const value& data) { input::handle_mouse_scroll(data, f.injector); });
  server.on("key_press",
            [f](const value& data) { input::handle_key(data, f.injector, f.raw_keyboard); });
  server.on("type_text", [f](const value& data) { input::handle_type_text(data, f.injector); });
}

}  // namespace zovan
