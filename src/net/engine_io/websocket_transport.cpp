#include "net/engine_io/websocket_transport.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "net/engine_io/session.h"

namespace zovan::net::engine_io {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

WebSocketTransport::WebSocketTransport(beast::tcp_stream stream, std::size_t max_message_bytes,
                                       std::chrono::milliseconds stall_limit)
    : socket_(stream.release_socket()),
      stall_limit_(stall_limit),
      stall_timer_(socket_.get_executor()) {
  // Liveness is the Engine.IO heartbeat's job; the stream only bounds its own handshakes.
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(30);
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  socket_.set_option(timeouts);
  // A bigger message fails the read and Beast closes with 1009, as the protocol expects.
  socket_.read_message_max(max_message_bytes);
}

void WebSocketTransport::accept(http::Request request, std::function<void()> accepted) {
  // Beast reads the request while answering it, so it is kept until the handshake ends.
  upgrade_request_ = std::move(request);
  socket_.async_accept(upgrade_request_, [self = shared_from_this(),
                                          accepted = std::move(accepted)](beast::error_code error) {
    self->upgrade_request_ = {};
    if (error) return self->finish();
    accepted();
  });
}

void WebSocketTransport::start(std::shared_ptr<Session> session) {
  asio::dispatch(socket_.get_executor(), [self = shared_from_this(), session = std::move(session)] {
    self->session_ = session;
    if (self->finished_) return session->on_websocket_closed(self.get());
    self->do_read();
    if (!self->queue_.empty()) self->do_write();
  });
}

void WebSocketTransport::write(std::vector<SharedText> texts) {
  asio::dispatch(socket_.get_executor(), [self = shared_from_this(), texts = std::move(texts)] {
    if (self->finished_ || self->closing_) return;
    for (auto& text : texts) self->queue_.push_back(text);
    if (!self->writing_ && self->session_) self->do_write();
  });
}

void WebSocketTransport::close() {
  asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
    if (self->finished_ || self->closing_) return;
    self->closing_ = true;
    if (self->writing_) {
      // A write may never end when the client has stopped reading: drop the connection.
      return self->finish();
    }
    self->socket_.async_close(websocket::close_code::normal,
                              [self](beast::error_code) { self->finish(); });
  });
}

void WebSocketTransport::do_read() {
  socket_.async_read(buffer_,
                     beast::bind_front_handler(&WebSocketTransport::on_read, shared_from_this()));
}

void WebSocketTransport::on_read(beast::error_code error, std::size_t) {
  if (finished_) return;
  if (error) return finish();  // closed by the peer, a message over the limit, a broken frame
  // Closing runs inline on this strand and may finish the transport, which lets go of the
  // session: keep it for the rest of this handler.
  const auto session = session_;
  std::string data = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  if (socket_.got_text()) {
    auto packet = decode_packet(data);
    if (!packet) {
      // The protocol treats an undecodable packet as a transport error.
      close();
      return session->on_websocket_closed(this);
    }
    session->on_websocket_packet(this, std::move(*packet));
  } else {
    session->on_websocket_packet(this, decode_binary_frame(data));
  }
  if (!closing_) do_read();
}

void WebSocketTransport::do_write() {
  writing_ = true;
  watch_for_stall();
  // Past the stream: it would hand the kernel 64 KB per system call (see FrameSocket).
  socket_.next_layer().write_text(
      queue_.front(), beast::bind_front_handler(&WebSocketTransport::on_write, shared_from_this()));
}

void WebSocketTransport::on_write(beast::error_code error, std::size_t) {
  writing_ = false;
  if (finished_) return;
  if (error) return finish();
  queue_.pop_front();
  if (!queue_.empty()) return do_write();
  session_->on_websocket_drained(this);
}

void WebSocketTransport::watch_for_stall() {
  // One timer for many writes: it is set once and looks again when it fires.
  if (stall_watched_ || finished_) return;
  stall_watched_ = true;
  stall_timer_.expires_at(socket_.next_layer().last_progress() + stall_limit_);
  stall_timer_.async_wait(
      beast::bind_front_handler(&WebSocketTransport::on_stall_check, shared_from_this()));
}

void WebSocketTransport::on_stall_check(boost::system::error_code error) {
  stall_watched_ = false;
  if (error || finished_ || !writing_) return;  // the next write sets it again
  // A client can send its pongs blindly and never read; newest-wins frames bound what it
  // costs in memory, and this frees its descriptor.
  if (std::chrono::steady_clock::now() - socket_.next_layer().last_progress() >= stall_limit_) {
    return finish();
  }
  watch_for_stall();
}

void WebSocketTransport::finish() {
  if (finished_) return;
  finished_ = true;
  stall_timer_.cancel();
  queue_.clear();
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).close(ignored);
  if (session_) {
    session_->on_websocket_closed(this);
    session_.reset();  // breaks the cycle with the session
  }
}

}  // namespace zovan::net::engine_io
