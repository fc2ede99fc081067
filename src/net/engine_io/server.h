#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/io_context.hpp>

#include "net/engine_io/handshake.h"
#include "net/engine_io/outbox.h"
#include "net/engine_io/session_listener.h"
#include "net/engine_io/session_registry.h"
#include "net/event_server.h"
#include "net/http/request_handler.h"

namespace zovan::net::engine_io {

class Session;

struct ServerSettings {
  std::chrono::milliseconds ping_interval;
  std::chrono::milliseconds ping_timeout;
  std::size_t max_payload;
  OriginPolicy origins;
  Outbox::Limits outbox_limits;
  SessionLimits session_limits;
  std::chrono::milliseconds write_stall_limit;  // a WebSocket whose peer takes no byte
};

// The Engine.IO endpoint behind the HTTP listener: checks each request (path, Origin, query,
// session), answers polling requests, takes WebSocket upgrades and owns the session registry.
class Server final : public http::RequestHandler {
 public:
  Server(boost::asio::io_context& context, ServerSettings settings, ListenerFactory make_listener);

  std::optional<http::Response> screen(const http::Request& head,
                                       const http::PeerAddress& peer) override;
  void upgrade(boost::beast::tcp_stream stream, http::Request head,
               const http::PeerAddress& peer) override;
  std::size_t body_limit() const override { return settings_.max_payload; }
  http::Response body_too_large(const http::Request& head) override;
  void handle(http::Request request, const http::PeerAddress& peer, http::Reply reply) override;

  // Closes every session. Safe from any thread.
  void close_all();

 private:
  std::optional<ErrorCode> check_session(const http::Request& head, const RequestQuery& query,
                                         bool is_upgrade) const;
  // nullptr when the limits refuse a session from `peer`.
  std::shared_ptr<Session> create_session(const http::PeerAddress& peer);
  void report_refusal(const http::PeerAddress& peer, Admission why);
  std::string open_packet(const std::string& sid, bool offer_upgrade) const;
  void handle_polling(std::shared_ptr<Session> session, http::Request request, http::Reply reply);

  boost::asio::io_context& context_;
  const ServerSettings settings_;
  ListenerFactory make_listener_;
  std::shared_ptr<SessionRegistry> registry_;
  std::string own_host_name_;
  // A flood of handshakes is refused many times a second: one line a second tells of it.
  std::mutex report_mutex_;
  std::chrono::steady_clock::time_point last_refusal_report_{};
  std::size_t refusals_unreported_ = 0;
};

}  // namespace zovan::net::engine_io
