#include "net/socket_io/connection.h"

#include <boost/asio/post.hpp>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "net/engine_io/session.h"
#include "net/engine_io/session_id.h"

namespace zovan::net::socket_io {
namespace asio = boost::asio;
namespace json = boost::json;

namespace {

engine_io::SharedText as_message(const Packet& packet) {
  std::string text = encode_packet(packet);
  text.insert(text.begin(), static_cast<char>(engine_io::PacketType::message));
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

Connection::Connection(Dispatcher& dispatcher, Audience& audience, ConnectionSettings settings)
    : dispatcher_(dispatcher),
      audience_(audience),
      settings_(settings),
      queue_(dispatcher.make_queue()) {}

void Connection::on_open(engine_io::Session& session) {
  connect_timer_.emplace(session.strand());
  connect_timer_->expires_after(settings_.connect_timeout);
  connect_timer_->async_wait(
      [this, self = session.shared_from_this()](boost::system::error_code error) {
        // The timer lives in this connection, which lives in the session held here.
        if (!error && !joined_) self->close();
      });
}

void Connection::on_message(engine_io::Session& session, engine_io::Packet message) {
  if (message.binary) return receive_attachment(session, std::move(message.data));
  if (partial_) return fail(session, "a text packet arrived between binary attachments");
  auto packet = decode_packet(message.data);
  if (!packet) return fail(session, "malformed Socket.IO packet");
  if (packet->type == PacketType::binary_event && packet->attachments > 0) {
    partial_ = std::move(*packet);
    partial_bytes_ = message.data.size();
    attachments_.clear();
    attachment_bytes_ = 0;
    return;
  }
  receive(session, std::move(*packet), message.data.size());
}

void Connection::on_close(engine_io::Session& session) {
  if (connect_timer_) connect_timer_->cancel();
  audience_.leave(&session);
  joined_ = false;
}

void Connection::receive_attachment(engine_io::Session& session, std::string bytes) {
  if (!partial_) return fail(session, "a binary message without a binary event");
  attachment_bytes_ += bytes.size();
  if (attachment_bytes_ > settings_.max_attachment_bytes) {
    return fail(session, "binary attachments over the payload limit");
  }
  attachments_.push_back(std::move(bytes));
  if (attachments_.size() < partial_->attachments) return;
  Packet packet = std::move(*partial_);
  partial_.reset();
  // Every placeholder becomes a copy of its attachment, so what they expand to is bounded as
  // the attachments are, not only what came over the wire.
  const std::size_t placed =
      placeholder_bytes(packet, attachments_, settings_.max_attachment_bytes);
  if (placed > settings_.max_attachment_bytes) {
    attachments_.clear();
    return fail(session, "binary event placeholders expand past the payload limit");
  }
  const bool whole = reassemble(packet, attachments_);
  attachments_.clear();
  if (!whole) return fail(session, "binary event placeholders do not match its attachments");
  receive(session, std::move(packet), partial_bytes_ + placed);
}

void Connection::receive(engine_io::Session& session, Packet packet, std::size_t bytes) {
  if (packet.type == PacketType::connect) {
    if (packet.nsp != "/") {
      return session.send(as_message({PacketType::connect_error, packet.nsp, std::nullopt,
                                      json::object{{"message", "Invalid namespace"}}, 0}));
    }
    if (!joined_) join(session);
    return;
  }
  // Packets for a namespace this client has not joined mean nothing here.
  if (packet.nsp != "/" || !joined_) return;
  switch (packet.type) {
    case PacketType::disconnect:
      joined_ = false;
      return audience_.leave(&session);
    case PacketType::event:
    case PacketType::binary_event:
      return run_event(session, packet, bytes);
    default:
      return;  // acks and errors from a client: this server never asks for them
  }
}

void Connection::join(engine_io::Session& session) {
  joined_ = true;
  if (connect_timer_) connect_timer_->cancel();
  session.count_as_joined();
  // Any auth payload is ignored: every client that reaches the port is served.
  session.send(as_message({PacketType::connect, "/", std::nullopt,
                           json::object{{"sid", engine_io::new_session_id()}}, 0}));
  audience_.join(session.shared_from_this());
  // Nothing to hold: it cannot be refused for lack of room.
  (void)dispatcher_.dispatch(queue_, "connect", nullptr, 0, backlog_, {});
}

void Connection::run_event(engine_io::Session& session, const Packet& packet, std::size_t bytes) {
  auto event = as_event(packet);
  if (!event) return;  // a numeric name, which the decoder allows, names no handler
  const auto ack_id = packet.id;
  if (!ack_id && !dispatcher_.handles(event->name)) return;
  if (backlog_->waiting.load() >= settings_.max_pending_events) {
    // What it queued would hold a handler thread long after the client is gone.
    backlog_->abandoned = true;
    return fail(session, "too many events waiting for their handlers");
  }
  // Few large events hold as much memory as many small ones.
  if (backlog_->bytes.load() + bytes > settings_.max_pending_bytes) {
    backlog_->abandoned = true;
    return fail(session, "too many bytes of events waiting for their handlers");
  }
  json::value argument = event->args.empty() ? json::value() : std::move(event->args[0]);
  auto send_ack = [ack_id, session = session.shared_from_this()] {
    if (!ack_id) return;
    // No handler returns a value, so the ack carries no arguments; it goes once the handler
    // is done.
    auto ack = as_message({PacketType::ack, "/", ack_id, json::array{}, 0});
    asio::post(session->strand(), [session, ack] { session->send(ack); });
  };
  if (!dispatcher_.dispatch(queue_, std::move(event->name), std::move(argument), bytes, backlog_,
                            std::move(send_ack))) {
    backlog_->abandoned = true;
    return fail(session, "too many bytes of events waiting for their handlers of all clients");
  }
}

void Connection::fail(engine_io::Session& session, std::string_view why) {
  session.close("closed session " + session.sid() + ": " + std::string(why));
}

}  // namespace zovan::net::socket_io
