#include "net/socket_io/dispatcher.h"

#include <exception>

#include <boost/asio/post.hpp>

#include "core/diagnostics.h"

namespace zovan::net::socket_io {
namespace {

void run_handler(const std::string& event, const EventHandler& handler,
                 const boost::json::value& argument) {
  try {
    handler(argument);
  } catch (const std::exception& failure) {
    write_event_report("event '" + event + "' failed: " + failure.what());
  } catch (...) {
    write_event_report("event '" + event + "' failed: unknown exception");
  }
}

}  // namespace

Dispatcher::Dispatcher(std::size_t threads, std::size_t max_bytes)
    : pool_(threads == 0 ? 1 : threads), max_bytes_(max_bytes) {}

Dispatcher::~Dispatcher() { join(); }

void Dispatcher::on(std::string event, EventHandler handler) {
  handlers_.insert_or_assign(std::move(event), std::move(handler));
}

Dispatcher::Queue Dispatcher::make_queue() {
  return boost::asio::make_strand(pool_.get_executor());
}

bool Dispatcher::dispatch(Queue& queue, std::string event, boost::json::value argument,
                          std::size_t cost, std::shared_ptr<Backlog> backlog,
                          std::function<void()> done) {
  if (bytes_.fetch_add(cost) + cost > max_bytes_) {
    bytes_ -= cost;
    return false;
  }
  const EventHandler* handler = nullptr;
  if (auto found = handlers_.find(event); found != handlers_.end()) handler = &found->second;
  ++backlog->waiting;
  backlog->bytes += cost;
  boost::asio::post(queue,
                    [this, handler, cost, event = std::move(event), argument = std::move(argument),
                     backlog = std::move(backlog), done = std::move(done)]() mutable {
                      if (handler && !backlog->abandoned) run_handler(event, *handler, argument);
                      // The argument may be large: let it go before the bytes count as free.
                      argument = nullptr;
                      --backlog->waiting;
                      backlog->bytes -= cost;
                      bytes_ -= cost;
                      if (done) done();
                    });
  return true;
}

void Dispatcher::join() { pool_.join(); }

}  // namespace zovan::net::socket_io
