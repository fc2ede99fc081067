#include "net/engine_io/session_registry.h"

#include "net/engine_io/session.h"

namespace zovan::net::engine_io {

void SessionRegistry::add(std::shared_ptr<Session> session) {
  std::lock_guard lock(mutex_);
  auto sid = session->sid();
  sessions_.emplace(std::move(sid), std::move(session));
}

std::shared_ptr<Session> SessionRegistry::find(std::string_view sid) const {
  std::lock_guard lock(mutex_);
  if (auto found = sessions_.find(std::string(sid)); found != sessions_.end()) return found->second;
  return nullptr;
}

void SessionRegistry::remove(std::string_view sid) {
  std::lock_guard lock(mutex_);
  sessions_.erase(std::string(sid));
}

std::vector<std::shared_ptr<Session>> SessionRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Session>> all;
  all.reserve(sessions_.size());
  for (const auto& [sid, session] : sessions_) all.push_back(session);
  return all;
}

}  // namespace zovan::net::engine_io
