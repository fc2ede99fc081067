#include "net/engine_io/packet.h"

#include <cstddef>

#include "core/base64.h"

namespace zovan::net::engine_io {

std::optional<Packet> decode_packet(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char type = text.front();
  if (type == 'b') {
    auto bytes = base64_decode(text.substr(1));
    if (!bytes) return std::nullopt;
    return Packet{PacketType::message, std::move(*bytes), true};
  }
  if (type < static_cast<char>(PacketType::open) || type > static_cast<char>(PacketType::noop)) {
    return std::nullopt;
  }
  return Packet{static_cast<PacketType>(type), std::string(text.substr(1)), false};
}

Packet decode_binary_frame(std::string_view bytes) {
  return Packet{PacketType::message, std::string(bytes), true};
}

std::string encode_packet(const Packet& packet) {
  if (packet.binary) return "b" + base64_encode(packet.data);
  std::string out;
  out.reserve(1 + packet.data.size());
  out += static_cast<char>(packet.type);
  out += packet.data;
  return out;
}

std::optional<std::vector<Packet>> decode_payload(std::string_view body) {
  std::vector<Packet> packets;
  // An empty body is one empty segment, and an empty segment is no packet.
  for (;;) {
    const std::size_t end = body.find(record_separator);
    auto packet = decode_packet(body.substr(0, end));
    if (!packet) return std::nullopt;
    packets.push_back(std::move(*packet));
    if (end == std::string_view::npos) return packets;
    body.remove_prefix(end + 1);
  }
}

std::string encode_payload(std::span<const Packet> packets) {
  std::string out;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (i > 0) out += record_separator;
    out += encode_packet(packets[i]);
  }
  return out;
}

}  // namespace zovan::net::engine_io
