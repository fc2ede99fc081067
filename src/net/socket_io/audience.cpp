#include "net/socket_io/audience.h"

#include <algorithm>
#include <string>

#include <boost/asio/post.hpp>

#include "net/engine_io/packet.h"
#include "net/engine_io/session.h"
#include "net/socket_io/packet.h"

namespace zovan::net::socket_io {

void Audience::join(std::shared_ptr<engine_io::Session> session) {
  std::lock_guard lock(mutex_);
  members_.push_back(std::move(session));
}

void Audience::leave(const engine_io::Session* session) {
  std::lock_guard lock(mutex_);
  std::erase_if(members_, [session](const auto& member) { return member.get() == session; });
}

void Audience::emit(std::string_view event, const boost::json::object& data, Delivery delivery) {
  std::vector<std::shared_ptr<engine_io::Session>> recipients;
  {
    std::lock_guard lock(mutex_);
    if (members_.empty()) return;
    recipients = members_;
  }
  // An Engine.IO message is its type digit before the Socket.IO text.
  const char message_type = static_cast<char>(engine_io::PacketType::message);
  const auto shared = std::make_shared<const std::string>(
      encode_event(std::string_view(&message_type, 1), event, data));
  for (auto& session : recipients) {
    const auto& strand = session->strand();
    if (delivery == Delivery::newest_wins) {
      boost::asio::post(strand, [session = std::move(session), shared, slot = std::string(event)] {
        session->send_newest(slot, shared);
      });
    } else {
      boost::asio::post(strand, [session = std::move(session), shared] { session->send(shared); });
    }
  }
}

void Audience::clear() {
  std::lock_guard lock(mutex_);
  members_.clear();
}

}  // namespace zovan::net::socket_io
