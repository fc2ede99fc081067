#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Engine.IO revision 4 packets, as pure functions: no sockets, every index checked.

namespace zovan::net::engine_io {

enum class PacketType : char {
  open = '0',
  close = '1',
  ping = '2',
  pong = '3',
  message = '4',
  upgrade = '5',
  noop = '6',
};

struct Packet {
  PacketType type = PacketType::message;
  std::string data;     // text, or raw bytes when binary
  bool binary = false;  // only message packets are ever binary

  friend bool operator==(const Packet&, const Packet&) = default;
};

// The separator of packets in one polling body (ASCII record separator).
inline constexpr char record_separator = '\x1e';

// One packet from a WebSocket text frame or one segment of a polling body: a type digit and
// its data; "b" followed by base64 is a binary message. nullopt when malformed.
std::optional<Packet> decode_packet(std::string_view text);

// A WebSocket binary frame: always a binary message with those bytes.
Packet decode_binary_frame(std::string_view bytes);

// The text form of a packet (binary messages as "b" + base64), for polling and WebSocket text.
std::string encode_packet(const Packet& packet);

// A polling POST body: packets separated by the record separator. nullopt when any is malformed
// or the body is empty.
std::optional<std::vector<Packet>> decode_payload(std::string_view body);

// A polling GET body.
std::string encode_payload(std::span<const Packet> packets);

}  // namespace zovan::net::engine_io
