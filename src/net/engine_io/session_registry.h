#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zovan::net::engine_io {

class Session;

// The open sessions by id. Safe from any thread.
class SessionRegistry {
 public:
  void add(std::shared_ptr<Session> session);
  std::shared_ptr<Session> find(std::string_view sid) const;
  void remove(std::string_view sid);
  // Every open session, for closing them all.
  std::vector<std::shared_ptr<Session>> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
};

}  // namespace zovan::net::engine_io
