#include "net/event_server.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "core/diagnostics.h"
#include "net/engine_io/server.h"
#include "net/http/listener.h"
#include "net/socket_io/audience.h"
#include "net/socket_io/connection.h"
#include "net/socket_io/dispatcher.h"

namespace zovan::net {
namespace {

// A session may hold this many in-order packets for a client that does not read before it is
// closed; frames (newest wins) never pile up, so this only guards against a stuck client.
constexpr std::size_t outbox_max_packets = 1024;
constexpr std::size_t outbox_min_bytes = 8 * 1024 * 1024;
// Events waiting for the handler pool, per connection, before the client counts as flooding;
// and their bytes, per connection and for all together. A phone's events are a few hundred
// bytes each, so only a flood comes near these.
constexpr std::size_t max_pending_events = 4096;
constexpr std::size_t min_pending_bytes = 4 * 1024 * 1024;
constexpr std::size_t min_pending_bytes_in_all = 32 * 1024 * 1024;

// One event may carry max_payload bytes of text and as many again of placed attachments.
std::size_t pending_bytes(const EventServerOptions& options) {
  return std::max(min_pending_bytes, 4 * options.max_payload);
}
std::size_t pending_bytes_in_all(const EventServerOptions& options) {
  return std::max(min_pending_bytes_in_all, 8 * pending_bytes(options));
}

engine_io::ServerSettings engine_settings(const EventServerOptions& options) {
  return {options.ping_interval,
          options.ping_timeout,
          options.max_payload,
          options.origins,
          {outbox_max_packets, std::max(outbox_min_bytes, 4 * options.max_payload)},
          {options.max_sessions_per_peer, options.max_unjoined_sessions_per_peer,
           options.max_unjoined_sessions, options.limit_loopback_peers},
          options.write_stall_limit};
}

}  // namespace

struct EventServer::Impl {
  explicit Impl(EventServerOptions chosen)
      : options(chosen),
        dispatcher(chosen.handler_threads, pending_bytes_in_all(chosen)),
        engine(context, engine_settings(chosen), [this] {
          return std::make_unique<socket_io::Connection>(
              dispatcher, audience,
              socket_io::ConnectionSettings{options.connect_timeout, options.max_payload,
                                            max_pending_events, pending_bytes(options)});
        }) {}

  EventServerOptions options;
  socket_io::Dispatcher dispatcher;
  socket_io::Audience audience;
  boost::asio::io_context context;
  engine_io::Server engine;
  std::shared_ptr<http::Listener> listener;
  std::vector<std::thread> io_threads;
};

EventServer::EventServer(EventServerOptions options) : impl_(std::make_unique<Impl>(options)) {}

EventServer::~EventServer() {
  stop();
  for (auto& thread : impl_->io_threads) {
    if (thread.joinable()) thread.join();
  }
  impl_->dispatcher.join();
  // Sessions hold timers of the io_context: let them go before it does.
  impl_->audience.clear();
  impl_->context.restart();
  impl_->engine.close_all();
  impl_->context.poll();
}

void EventServer::on(std::string event, EventHandler handler) {
  impl_->dispatcher.on(std::move(event), std::move(handler));
}

std::uint16_t EventServer::listen(std::string_view address, std::uint16_t port) {
  impl_->listener = std::make_shared<http::Listener>(impl_->context, address, port, impl_->engine);
  impl_->listener->start();
  return impl_->listener->port();
}

namespace {

// Completion handlers report errors by code and catch what they call; should anything still
// escape one, it is reported and serving goes on instead of ending the server thread.
void run_io(boost::asio::io_context& context) {
  for (;;) {
    try {
      context.run();
      return;
    } catch (const std::exception& failure) {
      write_event_report(std::string("event server: ") + failure.what());
    }
  }
}

}  // namespace

void EventServer::serve() {
  for (std::size_t i = 1; i < impl_->options.io_threads; ++i) {
    impl_->io_threads.emplace_back([this] { run_io(impl_->context); });
  }
  run_io(impl_->context);
}

void EventServer::run(std::string_view address, std::uint16_t port) {
  listen(address, port);
  serve();
}

void EventServer::stop() {
  if (impl_->listener) impl_->listener->stop();
  impl_->engine.close_all();
  impl_->context.stop();
}

void EventServer::emit(std::string_view event, const boost::json::object& data, Delivery delivery) {
  impl_->audience.emit(event, data, delivery);
}

}  // namespace zovan::net
