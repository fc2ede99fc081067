#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/json/value.hpp>

#include "net/event_server.h"

namespace zovan::net::socket_io {

// What one connection has handed to the pool, shared with the queued events themselves.
struct Backlog {
  std::atomic<std::size_t> waiting{0};  // queued and not yet handled
  std::atomic<std::size_t> bytes{0};    // the cost of those, as given to dispatch
  std::atomic<bool> abandoned{false};   // set when a flooding client is cut off: drop the rest
};

// The handler table and the pool its handlers run on, away from the I/O threads so a slow
// handler never stalls the network.
class Dispatcher {
 public:
  // Events of one queue run one at a time in the order given; different queues overlap.
  using Queue = boost::asio::strand<boost::asio::thread_pool::executor_type>;

  // `max_bytes` bounds the cost of the events of every connection waiting together.
  Dispatcher(std::size_t threads, std::size_t max_bytes);
  ~Dispatcher();

  // Before serving starts: the table is read without a lock afterwards.
  void on(std::string event, EventHandler handler);
  bool handles(const std::string& event) const { return handlers_.contains(event); }

  Queue make_queue();
  // Runs the handler of `event`, if any, with `argument` on `queue` (unless the backlog is
  // abandoned by then), then `done` on the same thread. Counts the event and its `cost` (about
  // the bytes it holds) in `backlog` and in the total while it waits. false, with nothing
  // queued, when the total would pass its bound. A handler that throws has one line written
  // to standard error.
  [[nodiscard]] bool dispatch(Queue& queue, std::string event, boost::json::value argument,
                              std::size_t cost, std::shared_ptr<Backlog> backlog,
                              std::function<void()> done);
  // Waits for running handlers and stops the pool.
  void join();

 private:
  boost::asio::thread_pool pool_;
  const std::size_t max_bytes_;
  std::atomic<std::size_t> bytes_{0};
  std::unordered_map<std::string, EventHandler> handlers_;
};

}  // namespace zovan::net::socket_io
