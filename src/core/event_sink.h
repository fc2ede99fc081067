#pragma once

#include <string_view>

#include <boost/json/object.hpp>

namespace zovan {

// How an emitted packet waits behind a client that reads slowly.
enum class Delivery {
  in_order,     // every packet reaches the client, in the order emitted
  newest_wins,  // at most one unsent packet of this event per client; a newer one replaces it
};

// Where handlers and loops send server events: the event server in the program, a recorder in
// tests. emit is safe from any thread and sends to every client connected at that moment.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const boost::json::object& data,
                    Delivery delivery = Delivery::in_order) = 0;
};

}  // namespace zovan
