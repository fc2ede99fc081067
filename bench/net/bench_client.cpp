#include "bench_client.h"

#include <stdexcept>

#include <boost/beast/core/buffers_to_string.hpp>

namespace zovan::bench {
namespace asio = boost::asio;

BenchClient::BenchClient(std::uint16_t port) : socket_(context_) {
  auto& tcp = boost::beast::get_lowest_layer(socket_);
  tcp.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  tcp.socket().set_option(asio::ip::tcp::no_delay(true));
  socket_.handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket");
  if (read().front() != '0') throw std::runtime_error("no open packet");
  send("40");
  if (read().rfind("40{", 0) != 0) throw std::runtime_error("no CONNECT answer");
}

void BenchClient::send(std::string_view text) {
  socket_.text(true);
  socket_.write(asio::buffer(text.data(), text.size()));
}

std::string BenchClient::read() {
  for (;;) {
    buffer_.clear();
    socket_.read(buffer_);
    auto text = boost::beast::buffers_to_string(buffer_.data());
    if (text != "2") return text;
    send("3");
  }
}

void BenchClient::close() {
  boost::beast::error_code ignored;
  // shutdown, unlike close, wakes a thread blocked reading this socket.
  boost::beast::get_lowest_layer(socket_).socket().shutdown(asio::ip::tcp::socket::shutdown_both,
                                                            ignored);
}

}  // namespace zovan::bench
