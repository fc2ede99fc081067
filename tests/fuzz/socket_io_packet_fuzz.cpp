#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/serialize.hpp>

#include "net/socket_io/packet.h"

#include "fuzz_check.h"

using namespace zovan::net::socket_io;
using zovan::fuzz::check;

namespace {

// Whether `after` is `before` read back from its JSON text. Boost.JSON 1.81 may read a long
// number a few ulps away from the double it writes, and infinite numbers are written as null.
bool same_after_trip(const boost::json::value& before, const boost::json::value& after) {
  if (const auto* a = before.if_double()) {
    if (!std::isfinite(*a)) return after.is_null();
    const auto* b = after.if_double();
    if (b == nullptr) return false;
    const double gap = std::abs(*a - *b);
    return gap <= 1e-15 * std::max(std::abs(*a), std::abs(*b)) || gap <= 1e-300;
  }
  if (const auto* a = before.if_object()) {
    const auto* b = after.if_object();
    if (b == nullptr || a->size() != b->size()) return false;
    return std::all_of(a->begin(), a->end(), [b](const auto& member) {
      const auto* other = b->if_contains(member.key());
      return other != nullptr && same_after_trip(member.value(), *other);
    });
  }
  if (const auto* a = before.if_array()) {
    const auto* b = after.if_array();
    return b != nullptr && std::equal(a->begin(), a->end(), b->begin(), b->end(), same_after_trip);
  }
  return before == after;
}

// Whether two packets are the same, NaN included: Boost.JSON 1.81 reads a zero with a huge
// exponent ("0e400") as NaN, which equals nothing, not even itself. Its text does.
bool identical(const Packet& a, const Packet& b) {
  return a.type == b.type && a.nsp == b.nsp && a.id == b.id && a.attachments == b.attachments &&
         boost::json::serialize(a.data) == boost::json::serialize(b.data);
}

bool all_finite(const boost::json::value& value) {
  if (const auto* a = value.if_double()) return std::isfinite(*a);
  if (const auto* a = value.if_object()) {
    return std::all_of(a->begin(), a->end(),
                       [](const auto& member) { return all_finite(member.value()); });
  }
  if (const auto* a = value.if_array()) return std::all_of(a->begin(), a->end(), all_finite);
  return true;
}

}  // namespace

// A decoded packet re-encodes to text that decodes to the same packet; binary packets then
// reassemble with as many attachments as they announce.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto packet = decode_packet(zovan::fuzz::as_text(data, size));
  if (!packet) return 0;

  // The data goes out as JSON whatever it holds: wrapped in an ACK, which takes any array.
  const Packet wrapped{PacketType::ack, "/", {}, boost::json::array{packet->data}};
  check(decode_packet(encode_packet(wrapped)).has_value(), "encoded data is JSON");

  // An infinite number goes out as null, which may not fit the type (an event named 1e999).
  const auto again = decode_packet(encode_packet(*packet));
  check(again.has_value() || !all_finite(packet->data), "an encoded packet decodes");
  if (again) {
    check(again->type == packet->type && again->nsp == packet->nsp && again->id == packet->id &&
              again->attachments == packet->attachments,
          "packet header round trip");
    check(same_after_trip(packet->data, again->data), "packet data round trip");
  }

  auto whole = *packet;
  if (packet->attachments > 0) {
    check(packet->attachments <= max_attachments, "attachment count bounded");
    std::vector<std::string> attachments;
    for (std::size_t i = 0; i < packet->attachments; ++i) attachments.emplace_back(i, '\xff');
    if (!reassemble(whole, attachments)) {
      check(identical(whole, *packet), "a refused reassembly leaves the packet alone");
      return 0;
    }
    check(whole.attachments == 0 && whole.type != packet->type, "reassembled packet is plain");
  }
  if (const auto event = as_event(whole)) {
    check(!is_reserved_event_name(event->name), "no reserved event reaches a handler");
    // Only the name goes back: attachments may hold bytes that are no UTF-8.
    const auto echoed = decode_packet(encode_event(event->name, nullptr));
    check(echoed && as_event(*echoed) && as_event(*echoed)->name == event->name,
          "an encoded event names itself");
  }
  return 0;
}
