#pragma once

#include <boost/json/value.hpp>

#include "core/control_state.h"
#include "core/event_sink.h"
#include "platform/screen_source.h"

namespace zovan::screen {

// Event `connect`: counts the monitors with a grabber of its own, writes
// "DEBUG: El PC detectó {n} pantallas." and sends monitors_info {"count": n} to every client.
// When the count fails it throws and nothing is written or sent.
void handle_connect(const platform::ScreenSourceFactory& open_source, EventSink& clients);

// Event `request_monitors`: as handle_connect, without the diagnostic line.
void handle_request_monitors(const platform::ScreenSourceFactory& open_source, EventSink& clients);

// Event `change_monitor`: stores field `monitor` (1 when absent) in current_monitor exactly as it
// came, after writing "DEBUG: Cambiando a monitor {v}". An unusable value only shows later, when
// the streamer selects with it. Throws std::invalid_argument, storing nothing, when `data` is
// not a JSON object.
void handle_change_monitor(const boost::json::value& data, ControlState& state);

}  // namespace zovan::screen
