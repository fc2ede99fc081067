#pragma once

#include <functional>
#include <memory>

#include "net/engine_io/packet.h"

namespace zovan::net::engine_io {

class Session;

// The layer above a session (Socket.IO). Every call comes on the session's strand.
class SessionListener {
 public:
  virtual ~SessionListener() = default;
  virtual void on_open(Session& session) = 0;
  virtual void on_message(Session& session, Packet message) = 0;
  // The session is closed; nothing more will be delivered or sent.
  virtual void on_close(Session& session) = 0;
};

using ListenerFactory = std::function<std::unique_ptr<SessionListener>()>;

}  // namespace zovan::net::engine_io
