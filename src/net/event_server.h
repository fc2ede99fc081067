#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "core/event_sink.h"

namespace zovan::net {

// Which browser origins may open a session. Requests without an Origin header (native apps,
// the phone) are accepted under both policies.
enum class OriginPolicy {
  any,            // every origin
  local_network,  // same host, localhost, loopback, private-range and link-local literals
};

struct EventServerOptions {
  std::chrono::milliseconds ping_interval{25'000};
  std::chrono::milliseconds ping_timeout{20'000};
  std::size_t max_payload = 1'000'000;  // bytes, of one polling body or one WebSocket message
  std::chrono::milliseconds connect_timeout{45'000};  // to join the namespace after the handshake
  OriginPolicy origins = OriginPolicy::local_network;
  // Sessions one address may hold, and those not yet joined, per address and in all. Loopback
  // peers count only in the total unless `limit_loopback_peers`: on one machine the peers are
  // many local clients, not one host on the network.
  std::size_t max_sessions_per_peer = 16;
  std::size_t max_unjoined_sessions_per_peer = 8;
  std::size_t max_unjoined_sessions = 128;
  bool limit_loopback_peers = false;
  // A WebSocket whose peer takes no byte of a write for this long is closed.
  std::chrono::milliseconds write_stall_limit{60'000};
  std::size_t io_threads = 1;
  std::size_t handler_threads = 4;
};

// Called on a handler thread with the event's first argument, or null when it carried none.
// Events of one connection run in arrival order; different connections overlap.
// A handler that throws has its failure reported on standard error; the connection stays open.
using EventHandler = std::function<void(const boost::json::value& argument)>;

// Socket.IO 5 over Engine.IO 4 (polling and WebSocket) on the default path "/socket.io/",
// default namespace only.
class EventServer final : public EventSink {
 public:
  explicit EventServer(EventServerOptions options = {});
  ~EventServer();
  EventServer(const EventServer&) = delete;
  EventServer& operator=(const EventServer&) = delete;

  // Registers the handler of `event`, before listen. "connect" runs once per client that joins
  // the namespace. Events without a handler are ignored.
  void on(std::string event, EventHandler handler);

  // Binds the listener and returns the bound port (port 0 picks a free one).
  // Throws std::runtime_error with a message naming the address, e.g. when it is in use.
  std::uint16_t listen(std::string_view address, std::uint16_t port);
  // Serves on the calling thread until stop(). Call after listen.
  void serve();
  // listen, then serve.
  void run(std::string_view address, std::uint16_t port);
  // Makes serve return and closes every session. Safe from any thread.
  void stop();

  // Sends `event` with `data` to every client connected now; a no-op with none. The packet is
  // encoded once and shared by all clients. Safe from any thread.
  void emit(std::string_view event, const boost::json::object& data,
            Delivery delivery = Delivery::in_order) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zovan::net
