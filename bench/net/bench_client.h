#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace zovan::bench {

// A blocking Socket.IO client over a raw WebSocket, as lean as a client can be, so the
// benchmarks measure the server. One thread uses it at a time.
class BenchClient {
 public:
  // Connects to 127.0.0.1:port and joins the default namespace.
  explicit BenchClient(std::uint16_t port);

  void send(std::string_view text);
  // The next message other than a ping (pings are answered here).
  std::string read();
  void close();

 private:
  boost::asio::io_context context_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace zovan::bench
