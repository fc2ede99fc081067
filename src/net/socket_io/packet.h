#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

// Socket.IO revision 5 packets, as pure functions: no sockets, every index checked, numbers
// parsed with std::from_chars.

namespace zovan::net::socket_io {

enum class PacketType : int {
  connect = 0,
  disconnect = 1,
  event = 2,
  ack = 3,
  connect_error = 4,
  binary_event = 5,
  binary_ack = 6,
};

struct Packet {
  PacketType type = PacketType::event;
  std::string nsp = "/";
  std::optional<std::uint64_t> id;  // the ack id
  boost::json::value data;          // null when the packet had none
  std::size_t attachments = 0;      // binary packets only: how many binary messages follow

  friend bool operator==(const Packet&, const Packet&) = default;
};

// The most binary messages one packet may announce; more is malformed, which bounds what a
// session holds while it waits for them.
inline constexpr std::size_t max_attachments = 10;

// Event names with a meaning of their own on either side; a client may not send them.
bool is_reserved_event_name(std::string_view name);

// One packet from the text of an Engine.IO message. nullopt when malformed: unknown type,
// bad attachment count (1 to max_attachments) or id (either overflowing 64 bits), invalid JSON,
// data of the wrong shape for the type (CONNECT an object or none, DISCONNECT none, EVENT an
// array led by an unreserved name or a number, ACK an array, CONNECT_ERROR a text or object).
std::optional<Packet> decode_packet(std::string_view text);

// The text form of a packet (binary packets are never sent by this server).
// Throws std::invalid_argument for a namespace holding a comma, which no decoder could read.
std::string encode_packet(const Packet& packet);

// Replaces the {"_placeholder":true,"num":N} objects in `packet.data` with the attachments, as
// JSON text holding their bytes, and turns the packet into a plain event or ack.
// false when a placeholder is malformed or names no attachment, or counts disagree.
bool reassemble(Packet& packet, const std::vector<std::string>& attachments);

// The bytes the placeholders of `packet.data` would expand to with `attachments`: each one
// counts its attachment again, so a few bytes of text can name an attachment many times over.
// Counting stops past `limit` (the result is then limit + 1).
std::size_t placeholder_bytes(const Packet& packet, const std::vector<std::string>& attachments,
                              std::size_t limit);

struct Event {
  std::string name;
  boost::json::array args;
};

// The name and arguments of an event packet: data must be an array starting with a string
// that is not reserved. nullopt otherwise, also for a numeric name, which names no handler.
std::optional<Event> as_event(const Packet& packet);

// The text of an EVENT packet in the default namespace: 2["name",data].
std::string encode_event(std::string_view name, const boost::json::value& data);
// The same after `prefix` (the Engine.IO type of the message carrying it), written in one
// buffer without copying `data`, which may hold a whole screen frame.
std::string encode_event(std::string_view prefix, std::string_view name,
                         const boost::json::object& data);

}  // namespace zovan::net::socket_io
