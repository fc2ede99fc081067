#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "net/http/request_handler.h"

namespace zovan::net::http {

// Serves one accepted TCP connection: reads request heads within a time limit and under a size
// cap, bodies up to the handler's limit, one request at a time, until the peer leaves or the
// connection is upgraded. Owns itself; `handler` must outlive it.
void serve_connection(boost::asio::ip::tcp::socket socket, RequestHandler& handler);

}  // namespace zovan::net::http
