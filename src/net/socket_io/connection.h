#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "net/engine_io/session_listener.h"
#include "net/socket_io/audience.h"
#include "net/socket_io/dispatcher.h"
#include "net/socket_io/packet.h"

namespace zovan::net::socket_io {

struct ConnectionSettings {
  std::chrono::milliseconds connect_timeout;  // to join the namespace after the handshake
  std::size_t max_attachment_bytes;           // of one binary event's attachments together
  std::size_t max_pending_events;             // waiting for the handler pool
  std::size_t max_pending_bytes;              // their packets' bytes together
};

// The Socket.IO side of one Engine.IO session: joining the default namespace, events and
// their acks, binary events. A malformed packet closes this session and nothing else.
// Runs on the session's strand.
class Connection final : public engine_io::SessionListener {
 public:
  Connection(Dispatcher& dispatcher, Audience& audience, ConnectionSettings settings);

  void on_open(engine_io::Session& session) override;
  void on_message(engine_io::Session& session, engine_io::Packet message) override;
  void on_close(engine_io::Session& session) override;

 private:
  // `bytes`: what the packet came as, attachments placed, for the handler backlog's bound.
  void receive(engine_io::Session& session, Packet packet, std::size_t bytes);
  void receive_attachment(engine_io::Session& session, std::string bytes);
  void join(engine_io::Session& session);
  void run_event(engine_io::Session& session, const Packet& packet, std::size_t bytes);
  void fail(engine_io::Session& session, std::string_view why);

  Dispatcher& dispatcher_;
  Audience& audience_;
  const ConnectionSettings settings_;
  Dispatcher::Queue queue_;
  std::shared_ptr<Backlog> backlog_ = std::make_shared<Backlog>();
  std::optional<boost::asio::steady_timer> connect_timer_;
  bool joined_ = false;
  std::optional<Packet> partial_;  // a binary event waiting for its attachments
  std::size_t partial_bytes_ = 0;  // the size of its text
  std::vector<std::string> attachments_;
  std::size_t attachment_bytes_ = 0;
};

}  // namespace zovan::net::socket_io
