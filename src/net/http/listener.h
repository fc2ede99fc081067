#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/http/request_handler.h"

namespace zovan::net::http {

// Accepts TCP connections and gives each a strand of its own and an HTTP connection.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds at once. Throws std::runtime_error naming the address when that fails.
  Listener(boost::asio::io_context& context, std::string_view address, std::uint16_t port,
           RequestHandler& handler);

  std::uint16_t port() const { return port_; }
  void start();  // begins accepting
  void stop();   // stops accepting; safe from any thread

 private:
  void do_accept();

  boost::asio::io_context& context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_timer_;
  std::chrono::milliseconds retry_delay_{0};  // zero while accepting works
  RequestHandler& handler_;
  std::uint16_t port_ = 0;
};

}  // namespace zovan::net::http
