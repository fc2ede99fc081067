#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "net/engine_io/outbox.h"

namespace zovan::net::engine_io {

// The layer under a server's WebSocket stream. Our messages go out unmasked and unfragmented,
// frame header and text in one gather write that the kernel usually takes in one system call;
// writing them through the stream would hand the kernel 64 KB per call, one call and one TCP
// segment more for every frame of a screen. The stream's own writes (handshake answer, pongs,
// close frames) pass through here as well and wait their turn, so none lands inside a message.
// Strand only, like the stream above it; reads pass straight through.
class FrameSocket {
 public:
  using executor_type = boost::asio::ip::tcp::socket::executor_type;
  using next_layer_type = boost::asio::ip::tcp::socket;
  using WriteDone =
      boost::asio::any_completion_handler<void(boost::beast::error_code, std::size_t)>;

  explicit FrameSocket(next_layer_type socket) : socket_(std::move(socket)) {}

  executor_type get_executor() noexcept { return socket_.get_executor(); }
  next_layer_type& next_layer() noexcept { return socket_; }
  const next_layer_type& next_layer() const noexcept { return socket_; }

  // When the peer last took bytes: the start of the write under way, or its last partial
  // write. A write that stalls past a limit means a peer that no longer reads.
  std::chrono::steady_clock::time_point last_progress() const { return last_progress_; }

  // Queues `text` as one WebSocket text message; `done` runs once all of it is written (or the
  // write failed), with the byte count including the frame header.
  void write_text(SharedText text, WriteDone done);

  // The WebSocket stream's reads.
  template <class MutableBuffers, class Handler>
  auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    return socket_.async_read_some(buffers, std::forward<Handler>(handler));
  }

  // The WebSocket stream's writes: a few hundred bytes at most, copied and queued, and reported
  // as written only once all of them are.
  template <class ConstBuffers, class Handler>
  auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::beast::error_code, std::size_t)>(
        [this](auto done, std::string bytes) { write_copy(std::move(bytes), std::move(done)); },
        handler, boost::beast::buffers_to_string(buffers));
  }

 private:
  // Never assigned, only constructed: Boost 1.81's any_completion_handler recurses for ever in
  // its move assignment.
  struct Write {
    std::string copy;    // bytes of the stream's own
    SharedText message;  // or a message of ours, after its frame header
    std::array<unsigned char, 10> header{};
    std::size_t header_size = 0;
    WriteDone done;
  };

  void write_copy(std::string bytes, WriteDone done);
  void write_next();

  next_layer_type socket_;
  std::deque<Write> waiting_;
  std::optional<Write> current_;  // holds the bytes being written; its handler is in the write
  std::chrono::steady_clock::time_point last_progress_ = std::chrono::steady_clock::now();
};

// Closing the connection the way the WebSocket stream does for a plain TCP socket.
void teardown(boost::beast::role_type role, FrameSocket& socket, boost::beast::error_code& error);

template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, FrameSocket& socket, TeardownHandler&& handler) {
  boost::beast::websocket::async_teardown(role, socket.next_layer(),
                                          std::forward<TeardownHandler>(handler));
}

}  // namespace zovan::net::engine_io
