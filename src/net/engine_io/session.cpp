#include "net/engine_io/session.h"

#include <boost/asio/post.hpp>

#include "core/diagnostics.h"
#include "net/engine_io/session_registry.h"
#include "net/engine_io/websocket_transport.h"

namespace zovan::net::engine_io {
namespace asio = boost::asio;

namespace {

SharedText control_packet(PacketType type, std::string_view data = {}) {
  return std::make_shared<const std::string>(encode_packet({type, std::string(data), false}));
}

const SharedText& ping_packet() {
  static const SharedText packet = control_packet(PacketType::ping);
  return packet;
}

std::string noop_payload() { return encode_packet({PacketType::noop, {}, false}); }
std::string close_payload() { return encode_packet({PacketType::close, {}, false}); }

}  // namespace

Session::Session(Strand strand, std::string sid, SessionSettings settings,
                 std::weak_ptr<SessionRegistry> registry, std::unique_ptr<SessionListener> listener)
    : strand_(std::move(strand)),
      sid_(std::move(sid)),
      settings_(settings),
      registry_(std::move(registry)),
      listener_(std::move(listener)),
      outbox_(settings.outbox_limits),
      ping_timer_(strand_) {}

Session::~Session() = default;

void Session::open_polling() {
  asio::post(strand_, [self = shared_from_this()] {
    self->start_heartbeat();
    self->listener_->on_open(*self);
  });
}

void Session::open_websocket(std::shared_ptr<WebSocketTransport> socket, SharedText open_packet) {
  asio::post(strand_, [self = shared_from_this(), socket = std::move(socket),
                       open_packet = std::move(open_packet)]() mutable {
    self->transport_ = TransportState::websocket;
    self->socket_ = std::move(socket);
    self->socket_->start(self);
    self->send(std::move(open_packet));
    self->start_heartbeat();
    self->listener_->on_open(*self);
  });
}

void Session::probe(std::shared_ptr<WebSocketTransport> socket) {
  asio::post(strand_, [self = shared_from_this(), socket = std::move(socket)] {
    if (self->closed_ || self->transport_ != TransportState::polling) return socket->close();
    self->transport_ = TransportState::probing;
    self->probe_ = socket;
    socket->start(self);
  });
}

void Session::poll(PollCallback answer) {
  asio::post(strand_, [self = shared_from_this(), answer = std::move(answer)]() mutable {
    if (self->closed_) return answer(close_payload());
    // The upgrade finished after this GET was let in: polling is over for this session.
    if (self->transport_ == TransportState::websocket) return answer(std::nullopt);
    if (self->pending_poll_) {
      // The protocol allows one waiting GET; a second one is a broken client.
      answer(std::nullopt);
      return self->close("closed session " + self->sid_ + ": overlapping polling requests");
    }
    self->pending_poll_ = std::move(answer);
    // During an upgrade the client must get its GET back to pause polling.
    if (self->transport_ == TransportState::probing && self->outbox_.empty()) {
      return self->answer_poll(noop_payload());
    }
    self->flush();
  });
}

void Session::deliver(std::string body, DeliverCallback answer) {
  asio::post(strand_,
             [self = shared_from_this(), body = std::move(body), answer = std::move(answer)] {
               if (self->closed_) return answer(false);
               auto packets = decode_payload(body);
               if (!packets) {
                 answer(false);
                 return self->close("closed session " + self->sid_ + ": malformed polling payload");
               }
               answer(true);
               for (auto& packet : *packets) {
                 if (self->closed_) break;
                 self->receive(std::move(packet));
               }
             });
}

void Session::close_later(std::string reason) {
  asio::post(strand_,
             [self = shared_from_this(), reason = std::move(reason)] { self->close(reason); });
}

void Session::on_websocket_packet(const WebSocketTransport* socket, Packet packet) {
  asio::post(strand_, [self = shared_from_this(), socket, packet = std::move(packet)]() mutable {
    if (self->closed_) return;
    if (socket == self->socket_.get()) return self->receive(std::move(packet));
    if (socket == self->probe_.get()) self->receive_on_probe(std::move(packet));
  });
}

void Session::on_websocket_drained(const WebSocketTransport* socket) {
  asio::post(strand_, [self = shared_from_this(), socket] {
    if (socket != self->socket_.get()) return;
    self->socket_busy_ = false;
    self->flush();
  });
}

void Session::on_websocket_closed(const WebSocketTransport* socket) {
  asio::post(strand_, [self = shared_from_this(), socket] {
    if (socket == self->socket_.get()) return self->close();
    if (socket == self->probe_.get()) {
      // A failed probe leaves the session on polling.
      self->probe_.reset();
      self->transport_ = TransportState::polling;
    }
  });
}

void Session::send(SharedText text) {
  if (closed_) return;
  if (!outbox_.push(std::move(text))) {
    return close("closed session " + sid_ + ": the client stopped reading (" +
                 std::to_string(outbox_.size()) + " packets waiting)");
  }
  flush();
}

void Session::send_newest(std::string_view slot, SharedText text) {
  if (closed_) return;
  outbox_.replace(slot, std::move(text));
  flush();
}

void Session::count_as_joined() {
  if (auto registry = registry_.lock()) registry->joined(sid_);
}

void Session::close(std::string_view report) {
  if (closed_) return;
  closed_ = true;
  if (!report.empty()) write_event_report(report);
  ping_timer_.cancel();
  if (auto registry = registry_.lock()) registry->remove(sid_);
  if (pending_poll_) answer_poll(close_payload());
  if (socket_) socket_->close();
  if (probe_) probe_->close();
  listener_->on_close(*this);
  // Break the cycles with the transports; queued packets go with the session.
  socket_.reset();
  probe_.reset();
  outbox_.take_all();
}

void Session::start_heartbeat() { schedule_ping(); }

void Session::schedule_ping() {
  awaiting_pong_ = false;
  ping_timer_.expires_after(settings_.ping_interval);
  ping_timer_.async_wait(
      [self = shared_from_this()](boost::system::error_code error) { self->on_ping_timer(error); });
}

void Session::on_ping_timer(boost::system::error_code error) {
  if (error || closed_) return;
  if (awaiting_pong_) return close();  // ping timeout: the client is gone
  awaiting_pong_ = true;
  send(ping_packet());
  if (closed_) return;
  ping_timer_.expires_after(settings_.ping_timeout);
  ping_timer_.async_wait(
      [self = shared_from_this()](boost::system::error_code error) { self->on_ping_timer(error); });
}

void Session::receive(Packet packet) {
  switch (packet.type) {
    case PacketType::pong:
      if (awaiting_pong_) schedule_ping();
      return;
    case PacketType::message:
      try {
        return listener_->on_message(*this, std::move(packet));
      } catch (const std::exception& failure) {
        // Whatever the peer sent, one bad packet costs this session only.
        return close("closed session " + sid_ + ": " + failure.what());
      }
    case PacketType::close:
      // The client is leaving: a GET it still has waiting is released with a noop, not told
      // of a close it asked for itself.
      if (pending_poll_) answer_poll(noop_payload());
      return close();
    default:
      // open, ping, upgrade and noop mean nothing from a client on its current transport.
      return;
  }
}

void Session::receive_on_probe(Packet packet) {
  if (packet.type == PacketType::ping && packet.data == "probe") {
    probe_->write({control_packet(PacketType::pong, "probe")});
    // Release a waiting GET so the client can pause polling and send the upgrade.
    if (pending_poll_ && outbox_.empty()) answer_poll(noop_payload());
    return;
  }
  if (packet.type == PacketType::upgrade) return complete_upgrade();
  // Anything else on a probe is a failed upgrade; the session goes on polling.
  probe_->close();
  probe_.reset();
  transport_ = TransportState::polling;
}

void Session::complete_upgrade() {
  socket_ = std::move(probe_);
  transport_ = TransportState::websocket;
  if (pending_poll_) answer_poll(noop_payload());
  flush();
}

void Session::answer_poll(std::optional<std::string> payload) {
  auto answer = std::move(*pending_poll_);
  pending_poll_.reset();
  answer(std::move(payload));
}

void Session::flush() {
  if (closed_ || outbox_.empty()) return;
  if (transport_ == TransportState::websocket) {
    if (!socket_ || socket_busy_) return;
    socket_busy_ = true;
    return socket_->write(outbox_.take_all());
  }
  if (pending_poll_) answer_poll(take_payload());
}

std::string Session::take_payload() {
  // Packets are stored encoded, so a polling body is just them joined by the separator.
  const auto texts = outbox_.take_all();
  std::size_t size = texts.size();
  for (const auto& text : texts) size += text->size();
  std::string payload;
  payload.reserve(size);
  for (const auto& text : texts) {
    if (!payload.empty()) payload.push_back(record_separator);
    payload.append(*text);
  }
  return payload;
}

}  // namespace zovan::net::engine_io
