#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace zovan::net::http {

// Lets a restarted program bind its port again while the previous run's connections linger in
// TIME_WAIT, without letting a second live listener share the port. The socket option that
// means this differs per OS (on Windows SO_REUSEADDR would allow port stealing), so each OS has
// its own implementation file.
void allow_quick_rebind(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& error);

}  // namespace zovan::net::http
