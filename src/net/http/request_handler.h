#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace zovan::net::http {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;
// Delivers the answer to a request. Call it once, from any thread.
using Reply = std::function<void(Response)>;
// The address a request came from.
using PeerAddress = boost::asio::ip::address;

// What the HTTP connection asks of the application behind it. Called on the connection's strand.
class RequestHandler {
 public:
  virtual ~RequestHandler() = default;

  // Judges a request by its head alone: an answer to send at once (an error, a preflight), or
  // nullopt to go on reading it.
  virtual std::optional<Response> screen(const Request& head, const PeerAddress& peer) = 0;

  // Takes over the stream of a WebSocket upgrade request that passed screen.
  virtual void upgrade(boost::beast::tcp_stream stream, Request head, const PeerAddress& peer) = 0;

  // The largest request body accepted, in bytes.
  virtual std::size_t body_limit() const = 0;

  // The answer to a request whose body is larger than body_limit.
  virtual Response body_too_large(const Request& head) = 0;

  // Answers a complete request; the reply may come later and from another thread.
  virtual void handle(Request request, const PeerAddress& peer, Reply reply) = 0;
};

}  // namespace zovan::net::http
