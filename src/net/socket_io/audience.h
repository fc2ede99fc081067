#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "core/event_sink.h"

namespace zovan::net::engine_io {
class Session;
}

namespace zovan::net::socket_io {

// The sessions that joined the default namespace: the recipients of every emit.
// Safe from any thread.
class Audience {
 public:
  void join(std::shared_ptr<engine_io::Session> session);
  void leave(const engine_io::Session* session);
  // Encodes the event once and posts the shared text to each member's strand.
  void emit(std::string_view event, const boost::json::object& data, Delivery delivery);
  void clear();

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<engine_io::Session>> members_;
};

}  // namespace zovan::net::socket_io
