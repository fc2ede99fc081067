#include <winsock2.h>

#include "net/http/rebind.h"

namespace zovan::net::http {

void allow_quick_rebind(boost::asio::ip::tcp::acceptor& acceptor,
                        boost::system::error_code& error) {
  // Windows rebinds over TIME_WAIT by default; exclusive use keeps any other socket, even one
  // with SO_REUSEADDR, from binding the port while we listen.
  using exclusive_address_use =
      boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
  acceptor.set_option(exclusive_address_use(true), error);
}

}  // namespace zovan::net::http
