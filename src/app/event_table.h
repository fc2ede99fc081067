#pragma once

#include "core/control_state.h"
#include "net/event_server.h"
#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"
#include "platform/screen_source.h"

namespace zovan {

// What the event handlers act on; every reference outlives the server.
struct HandlerFacilities {
  ControlState& state;
  platform::ScreenSourceFactory open_screen;
  platform::InputInjector& injector;
  platform::RawKeyboard& raw_keyboard;
};

// Registers the nine client events with their handlers, in the protocol's order.
void register_event_handlers(net::EventServer& server, HandlerFacilities facilities);

}  // namespace zovan
