#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace zovan::net::engine_io {

class Session;

// How many sessions may be open at once. A handshake costs a client one request and the server
// a session for as long as the join and heartbeat timers allow, so sessions that have not
// joined are bounded per address and in all, and so are all the sessions of one address.
struct SessionLimits {
  std::size_t per_peer;           // sessions of one address, joined or not
  std::size_t unjoined_per_peer;  // sessions of one address that have not joined yet
  std::size_t unjoined;           // sessions of every address that have not joined yet
  bool limit_loopback;            // false: loopback peers count only against `unjoined`
};

enum class Admission { admitted, peer_full, all_full };

// The open sessions by id, with what each address holds. Safe from any thread.
class SessionRegistry {
 public:
  struct Added {
    Admission admission;
    // When the sessions waiting to join were too many in all: the oldest of the address that
    // holds the most of them, which the caller closes. Its place went to the new session, so
    // a flood from one address cannot keep the others out.
    std::shared_ptr<Session> evicted;
  };

  explicit SessionRegistry(SessionLimits limits) : limits_(limits) {}

  // Whether a new session from `peer` would be admitted now (a hint: another may come first).
  Admission check(const boost::asio::ip::address& peer) const;
  // Adds `session` from `peer` unless that would pass a limit.
  Added add(std::shared_ptr<Session> session, const boost::asio::ip::address& peer);
  // The session has joined: it counts against the per-address total only.
  void joined(std::string_view sid);
  std::shared_ptr<Session> find(std::string_view sid) const;
  void remove(std::string_view sid);
  // Every open session, for closing them all.
  std::vector<std::shared_ptr<Session>> snapshot() const;

 private:
  struct Entry {
    std::shared_ptr<Session> session;
    boost::asio::ip::address peer;
    bool joined = false;
  };
  struct PeerCount {
    std::size_t sessions = 0;
    std::deque<std::string> unjoined;  // oldest first
  };
  using Peers = std::map<boost::asio::ip::address, PeerCount>;

  Admission check_locked(const boost::asio::ip::address& peer) const;
  // The address holding more sessions waiting to join than `peer` does and than any other.
  Peers::iterator biggest_other(const boost::asio::ip::address& peer);
  void stop_waiting(Entry& entry, std::string_view sid);
  void remove_locked(std::unordered_map<std::string, Entry>::iterator found);

  const SessionLimits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  Peers peers_;
  std::size_t unjoined_ = 0;
};

}  // namespace zovan::net::engine_io
