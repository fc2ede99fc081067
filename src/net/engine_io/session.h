#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "net/engine_io/outbox.h"
#include "net/engine_io/packet.h"
#include "net/engine_io/session_listener.h"

namespace zovan::net::engine_io {

class SessionRegistry;
class WebSocketTransport;

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

struct SessionSettings {
  std::chrono::milliseconds ping_interval;
  std::chrono::milliseconds ping_timeout;
  Outbox::Limits outbox_limits;
};

// Which transport carries the session; a probing session still polls while a WebSocket is
// being tried.
enum class TransportState { polling, probing, websocket };

// The answer to a long-polling GET: the payload, or nullopt for a bad request (a second GET
// while one waits, which also closes the session).
using PollCallback = std::function<void(std::optional<std::string> payload)>;
// The answer to a POST: whether its payload was well formed (a malformed one closes the session).
using DeliverCallback = std::function<void(bool accepted)>;

// One Engine.IO session: its outgoing packets, heartbeat, transport and upgrade. All state
// lives on its strand; the public entry points post there unless marked "strand only".
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Strand strand, std::string sid, SessionSettings settings,
          std::weak_ptr<SessionRegistry> registry, std::unique_ptr<SessionListener> listener);
  ~Session();

  const std::string& sid() const { return sid_; }
  const Strand& strand() const { return strand_; }
  // Read by request routing on other threads.
  TransportState transport() const { return transport_.load(); }

  // Starts a polling session (its open packet went out in the handshake answer).
  void open_polling();
  // Starts a session on a WebSocket opened directly; `open_packet` goes out first.
  void open_websocket(std::shared_ptr<WebSocketTransport> socket, SharedText open_packet);
  // Tries an upgrade of a polling session to `socket`.
  void probe(std::shared_ptr<WebSocketTransport> socket);

  void poll(PollCallback answer);
  void deliver(std::string body, DeliverCallback answer);
  // Closes from outside the strand (an oversized POST, server shutdown).
  void close_later(std::string reason);

  void on_websocket_packet(const WebSocketTransport* socket, Packet packet);
  void on_websocket_drained(const WebSocketTransport* socket);
  void on_websocket_closed(const WebSocketTransport* socket);

  // Strand only: queue a packet in order, or as the newest of its slot.
  void send(SharedText text);
  void send_newest(std::string_view slot, SharedText text);
  // Strand only: the layer above has let the client in; it no longer counts as waiting to join.
  void count_as_joined();
  // Strand only. `report` is a line for standard error, empty for ordinary closes.
  void close(std::string_view report = {});

 private:
  void start_heartbeat();
  void schedule_ping();
  void on_ping_timer(boost::system::error_code error);
  void receive(Packet packet);
  void receive_on_probe(Packet packet);
  void complete_upgrade();
  void answer_poll(std::optional<std::string> payload);
  void flush();
  std::string take_payload();

  Strand strand_;
  const std::string sid_;
  const SessionSettings settings_;
  std::weak_ptr<SessionRegistry> registry_;
  std::unique_ptr<SessionListener> listener_;
  std::atomic<TransportState> transport_{TransportState::polling};

  Outbox outbox_;
  boost::asio::steady_timer ping_timer_;
  bool awaiting_pong_ = false;
  bool closed_ = false;
  std::optional<PollCallback> pending_poll_;
  std::shared_ptr<WebSocketTransport> socket_;  // the active WebSocket
  std::shared_ptr<WebSocketTransport> probe_;   // a WebSocket being tried for an upgrade
  bool socket_busy_ = false;                    // a batch is being written to socket_
};

}  // namespace zovan::net::engine_io
