#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zovan::net::engine_io {

// An encoded Engine.IO packet, shared read-only by every session it is sent to.
using SharedText = std::shared_ptr<const std::string>;

// The packets a session has not yet handed to its transport. Not thread-safe: the session's
// strand owns it.
class Outbox {
 public:
  struct Limits {
    std::size_t max_packets;  // in-order packets waiting
    std::size_t max_bytes;    // their total size
  };

  explicit Outbox(Limits limits) : limits_(limits) {}

  // Queues an in-order packet. false when that would pass the limits: the client is not
  // reading, and the caller closes the session rather than grow without bound.
  [[nodiscard]] bool push(SharedText text);

  // Queues a packet of `slot`, dropping the unsent one of the same slot: a client never waits
  // on more than one packet per slot, so slots do not count against the limits.
  void replace(std::string_view slot, SharedText text);

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  // Everything waiting, oldest first, and an empty outbox.
  std::vector<SharedText> take_all();

 private:
  struct Entry {
    SharedText text;
    std::string slot;  // empty for in-order packets
  };

  Limits limits_;
  std::deque<Entry> entries_;
  std::size_t in_order_count_ = 0;
  std::size_t in_order_bytes_ = 0;
};

}  // namespace zovan::net::engine_io
