#include "net/http/rebind.h"

namespace zovan::net::http {

void allow_quick_rebind(boost::asio::ip::tcp::acceptor& acceptor,
                        boost::system::error_code& error) {
  // POSIX SO_REUSEADDR only skips TIME_WAIT; a port with a live listener still refuses.
  acceptor.set_option(boost::asio::socket_base::reuse_address(true), error);
}

}  // namespace zovan::net::http
