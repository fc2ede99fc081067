#pragma once

#include <atomic>
#include <memory>

#include <boost/json/value.hpp>

namespace zovan {

// A JSON value replaced whole: readers get the value as one writer stored it, never a mix.
class AtomicJsonValue {
 public:
  explicit AtomicJsonValue(boost::json::value initial);

  boost::json::value load() const;
  void store(boost::json::value value);

 private:
  std::atomic<std::shared_ptr<const boost::json::value>> value_;
};

// The process-wide values shared by the handlers, the tray and the two long-running loops.
// One instance lives for the whole process; no two fields ever need to change together.
struct ControlState {
  // Written by handle_change_monitor (handler threads), read by the streamer once per frame.
  // Holds the value exactly as the client sent it.
  AtomicJsonValue current_monitor{boost::json::value(1)};
  // Written by handle_toggle_stream (handler threads), read by the streamer at every turn.
  std::atomic<bool> streaming_active{true};
  // Written once, to false, by the tray's quit action; read by discovery and the streamer.
  std::atomic<bool> server_running{true};
};

}  // namespace zovan
