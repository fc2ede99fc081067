#include "net/http/listener.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "core/diagnostics.h"
#include "net/http/connection.h"
#include "net/http/rebind.h"

namespace zovan::net::http {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::milliseconds min_retry_delay{50};
constexpr std::chrono::milliseconds max_retry_delay{2000};

[[noreturn]] void fail_to_listen(const boost::system::error_code& error, std::string_view address,
                                 std::uint16_t port) {
  // The common case gets words of our own: some systems (Wine among them) have no text for it.
  const std::string why = error == boost::asio::error::address_in_use
                              ? "the address is already in use by another program"
                              : error.message();
  throw std::runtime_error("cannot listen on " + std::string(address) + ":" +
                           std::to_string(port) + ": " + why);
}

}  // namespace

Listener::Listener(asio::io_context& context, std::string_view address, std::uint16_t port,
                   RequestHandler& handler)
    : context_(context),
      acceptor_(asio::make_strand(context)),
      retry_timer_(acceptor_.get_executor()),
      handler_(handler) {
  boost::system::error_code error;
  const auto ip = asio::ip::make_address(address, error);
  if (error) fail_to_listen(error, address, port);
  const tcp::endpoint endpoint(ip, port);
  if (acceptor_.open(endpoint.protocol(), error); error) fail_to_listen(error, address, port);
  if (allow_quick_rebind(acceptor_, error); error) fail_to_listen(error, address, port);
  if (acceptor_.bind(endpoint, error); error) fail_to_listen(error, address, port);
  if (acceptor_.listen(asio::socket_base::max_listen_connections, error); error) {
    fail_to_listen(error, address, port);
  }
  port_ = acceptor_.local_endpoint().port();
}

void Listener::start() {
  asio::post(acceptor_.get_executor(), [self = shared_from_this()] { self->do_accept(); });
}

void Listener::stop() {
  asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
  });
}

void Listener::do_accept() {
  acceptor_.async_accept(
      asio::make_strand(context_),
      [self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
        if (!error) {
          self->retry_delay_ = {};
          serve_connection(std::move(socket), self->handler_);
          return self->do_accept();
        }
        // Out of descriptors and the like: the error lasts until connections end, so the
        // listener waits longer each time, and says so once for the whole spell.
        if (self->retry_delay_ == std::chrono::milliseconds(0)) {
          write_event_report("accept failed: " + error.message() + "; trying again, less often");
          self->retry_delay_ = min_retry_delay;
        } else {
          self->retry_delay_ = std::min(2 * self->retry_delay_, max_retry_delay);
        }
        self->retry_timer_.expires_after(self->retry_delay_);
        self->retry_timer_.async_wait([self](boost::system::error_code) { self->do_accept(); });
      });
}

}  // namespace zovan::net::http
