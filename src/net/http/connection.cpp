#include "net/http/connection.h"

#include <chrono>
#include <memory>
#include <optional>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace zovan::net::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;

namespace {

// A request head is a few hundred bytes; anything near this is not a client of ours.
constexpr std::size_t head_limit_bytes = 8 * 1024;
// Time for a request head to arrive, counted from the end of the previous response, so idle
// keep-alive connections and slow-loris peers do not hold a socket for ever.
constexpr std::chrono::seconds head_time_limit{30};
constexpr std::chrono::seconds body_time_limit{30};
constexpr std::chrono::seconds write_time_limit{30};
// After our last answer the peer may still be sending a body we refused; closing with those
// bytes unread makes the kernel send a reset, which can destroy the answer before the peer
// reads it. So input is read and dropped for a while before the socket closes.
constexpr std::chrono::seconds linger_time_limit{5};
constexpr std::size_t drain_chunk_bytes = 64 * 1024;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::ip::tcp::socket socket, RequestHandler& handler)
      : stream_(std::move(socket)), handler_(handler) {
    beast::error_code ignored;
    peer_ = stream_.socket().remote_endpoint(ignored).address();
  }

  void start() {
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Connection::read_head, shared_from_this()));
  }

 private:
  void read_head() {
    parser_.emplace();
    parser_->header_limit(head_limit_bytes);
    parser_->body_limit(handler_.body_limit());
    stream_.expires_after(head_time_limit);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Connection::on_head, shared_from_this()));
  }

  void on_head(beast::error_code error, std::size_t) {
    // A Content-Length over the limit is refused as soon as the head is read; the head itself
    // is whole by then, so the answer can name the session it closes.
    if (error == bhttp::error::body_limit) {
      keep_alive_ = false;
      version_ = parser_->get().version();
      return write(handler_.body_too_large(parser_->get()));
    }
    if (error) return shut_down();  // peer gone, head too large or malformed, time limit
    const Request& head = parser_->get();
    version_ = head.version();
    keep_alive_ = head.keep_alive();
    if (auto early = handler_.screen(head, peer_)) {
      // The body, if any, stays unread, so the connection cannot be reused.
      if (head.has_content_length() || head.chunked()) keep_alive_ = false;
      return write(std::move(*early));
    }
    if (beast::websocket::is_upgrade(head)) {
      stream_.expires_never();
      return handler_.upgrade(std::move(stream_), parser_->release(), peer_);
    }
    stream_.expires_after(body_time_limit);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Connection::on_body, shared_from_this()));
  }

  void on_body(beast::error_code error, std::size_t) {
    if (error == bhttp::error::body_limit) {
      keep_alive_ = false;
      return write(handler_.body_too_large(parser_->get()));
    }
    if (error) return shut_down();
    // A long-polling GET is answered when the session has packets: no time limit while waiting.
    stream_.expires_never();
    handler_.handle(parser_->release(), peer_, [self = shared_from_this()](Response response) {
      asio::post(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
        self->write(std::move(response));
      });
    });
  }

  void write(Response response) {
    response_ = std::move(response);
    response_.version(version_);
    response_.keep_alive(keep_alive_);
    response_.prepare_payload();
    stream_.expires_after(write_time_limit);
    bhttp::async_write(stream_, response_,
                       beast::bind_front_handler(&Connection::on_write, shared_from_this()));
  }

  void on_write(beast::error_code error, std::size_t) {
    if (error || !keep_alive_) return shut_down();
    response_ = {};
    read_head();
  }

  void shut_down() {
    beast::error_code error;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, error);
    if (error) return stream_.close();
    buffer_.clear();
    stream_.expires_after(linger_time_limit);
    drain();
  }

  void drain() {
    stream_.async_read_some(buffer_.prepare(drain_chunk_bytes),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) return self->stream_.close();  // end of input or time
                              self->drain();
                            });
  }

  beast::tcp_stream stream_;
  RequestHandler& handler_;
  PeerAddress peer_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  Response response_;
  unsigned version_ = 11;
  bool keep_alive_ = true;
};

}  // namespace

void serve_connection(asio::ip::tcp::socket socket, RequestHandler& handler) {
  beast::error_code ignored;
  // Events are small and latency matters more than packing them.
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  std::make_shared<Connection>(std::move(socket), handler)->start();
}

}  // namespace zovan::net::http
