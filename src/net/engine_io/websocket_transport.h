#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "net/engine_io/frame_socket.h"
#include "net/engine_io/outbox.h"
#include "net/http/request_handler.h"

namespace zovan::net::engine_io {

class Session;

// One WebSocket connection carrying a session (or probing for an upgrade). Runs on the strand
// of the TCP connection it came from; the session reaches it only through these calls.
class WebSocketTransport : public std::enable_shared_from_this<WebSocketTransport> {
 public:
  // A write during which the peer takes no byte for `stall_limit` ends the connection.
  WebSocketTransport(boost::beast::tcp_stream stream, std::size_t max_message_bytes,
                     std::chrono::milliseconds stall_limit);

  // Completes the upgrade handshake, then calls `accepted` on this transport's strand (only
  // when it succeeded).
  void accept(http::Request request, std::function<void()> accepted);
  // Starts reading and passing packets to `session`.
  void start(std::shared_ptr<Session> session);
  // Writes the texts in order, then tells the session it has drained. Safe from any thread.
  void write(std::vector<SharedText> texts);
  // Closes the connection; a write stuck behind a client that stopped reading is abandoned.
  void close();

 private:
  void do_read();
  void on_read(boost::beast::error_code error, std::size_t bytes);
  void do_write();
  void on_write(boost::beast::error_code error, std::size_t bytes);
  void watch_for_stall();
  void on_stall_check(boost::system::error_code error);
  void finish();

  boost::beast::websocket::stream<FrameSocket> socket_;
  boost::beast::flat_buffer buffer_;
  http::Request upgrade_request_;
  const std::chrono::milliseconds stall_limit_;
  boost::asio::steady_timer stall_timer_;
  bool stall_watched_ = false;
  std::shared_ptr<Session> session_;
  std::deque<SharedText> queue_;
  bool writing_ = false;
  bool closing_ = false;
  bool finished_ = false;
};

}  // namespace zovan::net::engine_io
