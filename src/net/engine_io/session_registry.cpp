#include "net/engine_io/session_registry.h"

#include <algorithm>

#include "net/engine_io/session.h"

namespace zovan::net::engine_io {
namespace {

// An IPv4 peer reaching an IPv6 socket is the same address in either form.
boost::asio::ip::address plain(const boost::asio::ip::address& peer) {
  if (peer.is_v6() && peer.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, peer.to_v6());
  }
  return peer;
}

}  // namespace

Admission SessionRegistry::check(const boost::asio::ip::address& peer) const {
  std::lock_guard lock(mutex_);
  return check_locked(plain(peer));
}

Admission SessionRegistry::check_locked(const boost::asio::ip::address& peer) const {
  const auto found = peers_.find(peer);
  const std::size_t waiting = found == peers_.end() ? 0 : found->second.unjoined.size();
  if (!peer.is_loopback() || limits_.limit_loopback) {
    if (found != peers_.end() &&
        (found->second.sessions >= limits_.per_peer || waiting >= limits_.unjoined_per_peer)) {
      return Admission::peer_full;
    }
  }
  if (unjoined_ < limits_.unjoined) return Admission::admitted;
  const bool another_holds_more = std::any_of(peers_.begin(), peers_.end(), [&](const auto& each) {
    return each.second.unjoined.size() > waiting + 1;
  });
  return another_holds_more ? Admission::admitted : Admission::all_full;
}

SessionRegistry::Peers::iterator SessionRegistry::biggest_other(
    const boost::asio::ip::address& peer) {
  const auto found = peers_.find(peer);
  const std::size_t waiting = found == peers_.end() ? 0 : found->second.unjoined.size();
  auto biggest = std::max_element(peers_.begin(), peers_.end(), [](const auto& a, const auto& b) {
    return a.second.unjoined.size() < b.second.unjoined.size();
  });
  // Taking from an address that holds barely more would only pass the flood around.
  if (biggest == peers_.end() || biggest->second.unjoined.size() <= waiting + 1) {
    return peers_.end();
  }
  return biggest;
}

SessionRegistry::Added SessionRegistry::add(std::shared_ptr<Session> session,
                                            const boost::asio::ip::address& peer) {
  const auto address = plain(peer);
  std::lock_guard lock(mutex_);
  const auto admission = check_locked(address);
  if (admission != Admission::admitted) return {admission, nullptr};
  std::shared_ptr<Session> evicted;
  if (unjoined_ >= limits_.unjoined) {
    const auto victim = sessions_.find(biggest_other(address)->second.unjoined.front());
    evicted = victim->second.session;
    remove_locked(victim);
  }
  auto& count = peers_[address];
  ++count.sessions;
  count.unjoined.push_back(session->sid());
  ++unjoined_;
  auto sid = session->sid();
  sessions_.emplace(std::move(sid), Entry{std::move(session), address, false});
  return {Admission::admitted, std::move(evicted)};
}

void SessionRegistry::stop_waiting(Entry& entry, std::string_view sid) {
  if (entry.joined) return;
  entry.joined = true;
  auto& waiting = peers_[entry.peer].unjoined;
  waiting.erase(std::find(waiting.begin(), waiting.end(), sid));
  --unjoined_;
}

void SessionRegistry::joined(std::string_view sid) {
  std::lock_guard lock(mutex_);
  if (auto found = sessions_.find(std::string(sid)); found != sessions_.end()) {
    stop_waiting(found->second, sid);
  }
}

std::shared_ptr<Session> SessionRegistry::find(std::string_view sid) const {
  std::lock_guard lock(mutex_);
  if (auto found = sessions_.find(std::string(sid)); found != sessions_.end()) {
    return found->second.session;
  }
  return nullptr;
}

void SessionRegistry::remove(std::string_view sid) {
  std::lock_guard lock(mutex_);
  if (auto found = sessions_.find(std::string(sid)); found != sessions_.end()) {
    remove_locked(found);
  }
}

void SessionRegistry::remove_locked(std::unordered_map<std::string, Entry>::iterator found) {
  stop_waiting(found->second, found->first);
  auto count = peers_.find(found->second.peer);
  if (--count->second.sessions == 0) peers_.erase(count);
  sessions_.erase(found);
}

std::vector<std::shared_ptr<Session>> SessionRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Session>> all;
  all.reserve(sessions_.size());
  for (const auto& [sid, entry] : sessions_) all.push_back(entry.session);
  return all;
}

}  // namespace zovan::net::engine_io
