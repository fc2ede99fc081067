#include "net/engine_io/server.h"

#include <string>

#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "core/diagnostic_text.h"
#include "core/diagnostics.h"
#include "net/engine_io/answers.h"
#include "net/engine_io/packet.h"
#include "net/engine_io/session.h"
#include "net/engine_io/session_id.h"
#include "net/engine_io/websocket_transport.h"
#include "net/origin_policy.h"

namespace zovan::net::engine_io {
namespace asio = boost::asio;
namespace bhttp = boost::beast::http;

namespace {

std::optional<std::string_view> header(const http::Request& head, bhttp::field field) {
  if (auto found = head.find(field); found != head.end()) {
    return std::string_view(found->value().data(), found->value().size());
  }
  return std::nullopt;
}

std::string_view target_of(const http::Request& head) {
  return {head.target().data(), head.target().size()};
}

}  // namespace

Server::Server(asio::io_context& context, ServerSettings settings, ListenerFactory make_listener)
    : context_(context),
      settings_(settings),
      make_listener_(std::move(make_listener)),
      registry_(std::make_shared<SessionRegistry>(settings.session_limits)) {
  // Read once: the names a Host header may give besides addresses and localhost. Without one
  // only those pass.
  boost::system::error_code error;
  own_host_name_ = asio::ip::host_name(error);
  if (error) own_host_name_.clear();
}

std::optional<http::Response> Server::screen(const http::Request& head,
                                             const http::PeerAddress& peer) {
  const auto host = header(head, bhttp::field::host).value_or("");
  if (settings_.origins == OriginPolicy::local_network && !host_allowed(host, own_host_name_)) {
    write_event_report("refused a request for host '" + printable_text(host) + "'");
    return error_answer(head, ErrorCode::forbidden);
  }
  if (!is_engine_io_target(target_of(head))) return not_found_answer(head);
  const auto origin = header(head, bhttp::field::origin);
  if (!origin_allowed(origin, host, settings_.origins)) {
    write_event_report("refused a request from origin '" + printable_text(*origin) + "'");
    return error_answer(head, ErrorCode::forbidden);
  }
  if (head.method() == bhttp::verb::options) return preflight_answer(head);
  const auto parsed = parse_request_query(target_of(head));
  if (!parsed.query) return error_answer(head, parsed.error);
  if (auto error = check_session(head, *parsed.query, boost::beast::websocket::is_upgrade(head))) {
    return error_answer(head, *error);
  }
  // Refused before a WebSocket handshake is spent on it; creating the session checks again.
  if (!parsed.query->sid) {
    if (const auto admission = registry_->check(peer); admission != Admission::admitted) {
      report_refusal(peer, admission);
      return busy_answer(head);
    }
  }
  return std::nullopt;
}

std::optional<ErrorCode> Server::check_session(const http::Request& head, const RequestQuery& query,
                                               bool is_upgrade) const {
  // A WebSocket is asked for by an upgrade request and only by one.
  if (is_upgrade != (query.transport == Transport::websocket)) return ErrorCode::bad_request;
  if (!query.sid) {
    if (head.method() != bhttp::verb::get) return ErrorCode::bad_handshake_method;
    return std::nullopt;
  }
  const auto session = registry_->find(*query.sid);
  if (!session) return ErrorCode::unknown_sid;
  const auto state = session->transport();
  if (query.transport == Transport::polling && state == TransportState::websocket) {
    return ErrorCode::bad_request;
  }
  // A WebSocket for a session that has one already, or is trying one, passes here: it is
  // accepted and then closed, as clients expect of a second upgrade.
  return std::nullopt;
}

std::shared_ptr<Session> Server::create_session(const http::PeerAddress& peer) {
  auto session = std::make_shared<Session>(
      asio::make_strand(context_), new_session_id(),
      SessionSettings{settings_.ping_interval, settings_.ping_timeout, settings_.outbox_limits},
      registry_, make_listener_());
  auto added = registry_->add(session, peer);
  if (added.admission != Admission::admitted) {
    report_refusal(peer, added.admission);
    return nullptr;
  }
  if (added.evicted) added.evicted->close_later({});
  return session;
}

void Server::report_refusal(const http::PeerAddress& peer, Admission why) {
  std::lock_guard lock(report_mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (now - last_refusal_report_ < std::chrono::seconds(1)) {
    ++refusals_unreported_;
    return;
  }
  std::string line = "refused a session from " + peer.to_string() +
                     (why == Admission::peer_full ? ": too many sessions from that address"
                                                  : ": too many sessions waiting to join");
  if (refusals_unreported_ > 0) {
    line += " (" + std::to_string(refusals_unreported_) + " more refused before this one)";
  }
  write_event_report(line);
  last_refusal_report_ = now;
  refusals_unreported_ = 0;
}

std::string Server::open_packet(const std::string& sid, bool offer_upgrade) const {
  const HandshakeSettings handshake{settings_.ping_interval, settings_.ping_timeout,
                                    settings_.max_payload, offer_upgrade};
  return encode_packet({PacketType::open, encode_open_data(sid, handshake), false});
}

void Server::upgrade(boost::beast::tcp_stream stream, http::Request head,
                     const http::PeerAddress& peer) {
  const auto query = parse_request_query(target_of(head)).query;
  if (!query) return;  // screen let it through, so this does not happen
  auto socket = std::make_shared<WebSocketTransport>(std::move(stream), settings_.max_payload,
                                                     settings_.write_stall_limit);
  socket->accept(std::move(head), [this, socket, peer, sid = query->sid] {
    if (!sid) {
      auto session = create_session(peer);
      if (!session) return socket->close();
      auto packet = std::make_shared<const std::string>(open_packet(session->sid(), false));
      return session->open_websocket(socket, std::move(packet));
    }
    // The session may have ended while the handshake ran.
    if (auto session = registry_->find(*sid)) return session->probe(socket);
    socket->close();
  });
}

http::Response Server::body_too_large(const http::Request& head) {
  const auto query = parse_request_query(target_of(head)).query;
  if (query && query->sid) {
    if (auto session = registry_->find(*query->sid)) {
      session->close_later("closed session " + session->sid() + ": polling payload over " +
                           std::to_string(settings_.max_payload) + " bytes");
    }
  }
  return too_large_answer(head);
}

void Server::handle(http::Request request, const http::PeerAddress& peer, http::Reply reply) {
  const auto query = parse_request_query(target_of(request)).query;
  if (!query) return reply(error_answer(request, ErrorCode::bad_request));
  if (!query->sid) {
    auto session = create_session(peer);
    if (!session) return reply(busy_answer(request));
    session->open_polling();
    return reply(
        ok_answer(request, open_packet(session->sid(), true), "text/plain; charset=UTF-8"));
  }
  auto session = registry_->find(*query->sid);
  if (!session) return reply(error_answer(request, ErrorCode::unknown_sid));
  handle_polling(std::move(session), std::move(request), std::move(reply));
}

void Server::handle_polling(std::shared_ptr<Session> session, http::Request request,
                            http::Reply reply) {
  // The head is kept for the CORS headers of the answer; the body goes to the session.
  auto head = std::make_shared<http::Request>();
  head->base() = request.base();
  if (request.method() == bhttp::verb::get) {
    return session->poll([head, reply](std::optional<std::string> payload) {
      if (!payload) return reply(error_answer(*head, ErrorCode::bad_request));
      reply(ok_answer(*head, std::move(*payload), "text/plain; charset=UTF-8"));
    });
  }
  if (request.method() == bhttp::verb::post) {
    return session->deliver(std::move(request.body()), [head, reply](bool accepted) {
      if (!accepted) return reply(error_answer(*head, ErrorCode::bad_request));
      reply(ok_answer(*head, "ok", "text/html"));
    });
  }
  reply(error_answer(request, ErrorCode::bad_request));
}

void Server::close_all() {
  for (auto& session : registry_->snapshot()) session->close_later({});
}

}  // namespace zovan::net::engine_io
