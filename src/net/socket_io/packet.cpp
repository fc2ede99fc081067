#include "net/socket_io/packet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace zovan::net::socket_io {
namespace {

bool is_binary(PacketType type) {
  return type == PacketType::binary_event || type == PacketType::binary_ack;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number that starts at `pos`; `pos` moves past its digits. nullopt when no digit
// is there or the number does not fit in T.
template <typename T>
std::optional<T> read_number(std::string_view text, std::size_t& pos) {
  const char* first = text.data() + pos;
  T value{};
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  pos += static_cast<std::size_t>(end - first);
  return value;
}

// "num" of a placeholder, when it names one of `count` attachments.
std::optional<std::size_t> placeholder_index(const boost::json::object& placeholder,
                                             std::size_t count) {
  const auto* num = placeholder.if_contains("num");
  if (num == nullptr) return std::nullopt;
  if (const auto* n = num->if_int64(); n && *n >= 0 && static_cast<std::uint64_t>(*n) < count) {
    return static_cast<std::size_t>(*n);
  }
  if (const auto* n = num->if_uint64(); n && *n < count) return static_cast<std::size_t>(*n);
  return std::nullopt;
}

bool fill_placeholders(boost::json::value& value, const std::vector<std::string>& attachments) {
  if (auto* object = value.if_object()) {
    const auto* flag = object->if_contains("_placeholder");
    if (flag != nullptr && flag->is_bool() && flag->get_bool()) {
      const auto index = placeholder_index(*object, attachments.size());
      if (!index) return false;
      value = boost::json::string(attachments[*index]);
      return true;
    }
    return std::all_of(object->begin(), object->end(), [&](auto& member) {
      return fill_placeholders(member.value(), attachments);
    });
  }
  if (auto* array = value.if_array()) {
    return std::all_of(array->begin(), array->end(),
                       [&](auto& element) { return fill_placeholders(element, attachments); });
  }
  return true;
}

bool all_numbers_finite(const boost::json::value& value) {
  if (const auto* number = value.if_double()) return std::isfinite(*number);
  if (const auto* object = value.if_object()) {
    return std::all_of(object->begin(), object->end(),
                       [](const auto& member) { return all_numbers_finite(member.value()); });
  }
  if (const auto* array = value.if_array()) {
    return std::all_of(array->begin(), array->end(), all_numbers_finite);
  }
  return true;
}

void non_finite_to_null(boost::json::value& value) {
  if (const auto* number = value.if_double(); number && !std::isfinite(*number)) {
    value = nullptr;
  } else if (auto* object = value.if_object()) {
    for (auto& member : *object) non_finite_to_null(member.value());
  } else if (auto* array = value.if_array()) {
    for (auto& element : *array) non_finite_to_null(element);
  }
}

// JSON text of `value`. Peers may send numbers too large for a double ("1e999"), which Boost.JSON
// would write back as Infinity, no JSON at all; they go out as null, as JavaScript writes them.
std::string to_json(const boost::json::value& value) {
  if (all_numbers_finite(value)) return boost::json::serialize(value);
  boost::json::value copy = value;
  non_finite_to_null(copy);
  return boost::json::serialize(copy);
}

// Whether the data (or its absence) has the shape the packet type allows.
bool data_fits_type(PacketType type, bool has_data, const boost::json::value& data) {
  switch (type) {
    case PacketType::connect:
      return !has_data || data.is_object();
    case PacketType::disconnect:
      return !has_data;
    case PacketType::connect_error:
      return has_data && (data.is_string() || data.is_object());
    case PacketType::event:
    case PacketType::binary_event: {
      const auto* args = data.if_array();
      if (!has_data || args == nullptr || args->empty()) return false;
      const auto& name = args->front();
      if (const auto* text = name.if_string()) return !is_reserved_event_name(*text);
      return name.is_number();
    }
    case PacketType::ack:
    case PacketType::binary_ack:
      return has_data && data.is_array();
  }
  return false;
}

}  // namespace

bool is_reserved_event_name(std::string_view name) {
  constexpr std::array<std::string_view, 6> reserved = {
      "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
  return std::find(reserved.begin(), reserved.end(), name) != reserved.end();
}

std::optional<Packet> decode_packet(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '6') return std::nullopt;
  Packet packet;
  packet.type = static_cast<PacketType>(text.front() - '0');
  std::size_t pos = 1;

  if (is_binary(packet.type)) {
    const auto count = read_number<std::size_t>(text, pos);
    if (!count || *count < 1 || *count > max_attachments) return std::nullopt;
    if (pos == text.size() || text[pos] != '-') return std::nullopt;
    packet.attachments = *count;
    ++pos;
  }

  // A namespace runs from its slash to the first comma, or to the end of the packet.
  if (pos < text.size() && text[pos] == '/') {
    const std::size_t comma = text.find(',', pos);
    packet.nsp = std::string(text.substr(pos, comma - pos));
    pos = comma == std::string_view::npos ? text.size() : comma + 1;
  }

  if (pos < text.size() && is_digit(text[pos])) {
    const auto id = read_number<std::uint64_t>(text, pos);
    if (!id) return std::nullopt;
    packet.id = *id;
  }

  const bool has_data = pos < text.size();
  if (has_data) {
    boost::system::error_code error;
    packet.data = boost::json::parse(text.substr(pos), error);
    if (error) return std::nullopt;
  }
  if (!data_fits_type(packet.type, has_data, packet.data)) return std::nullopt;
  return packet;
}

std::string encode_packet(const Packet& packet) {
  std::string out(1, static_cast<char>('0' + static_cast<int>(packet.type)));
  if (is_binary(packet.type)) {
    out += std::to_string(packet.attachments);
    out += '-';
  }
  if (!packet.nsp.empty() && packet.nsp != "/") {
    // A comma ends the namespace on the wire; one inside could not be read back.
    if (packet.nsp.find(',') != std::string::npos) {
      throw std::invalid_argument("a namespace cannot hold a comma: " + packet.nsp);
    }
    out += packet.nsp;
    out += ',';
  }
  if (packet.id) out += std::to_string(*packet.id);
  if (!packet.data.is_null()) out += to_json(packet.data);
  return out;
}

bool reassemble(Packet& packet, const std::vector<std::string>& attachments) {
  if (!is_binary(packet.type) || packet.attachments != attachments.size()) return false;
  // Filled on a copy so a bad placeholder leaves the packet as it was.
  boost::json::value data = packet.data;
  if (!fill_placeholders(data, attachments)) return false;
  packet.data = std::move(data);
  packet.type = packet.type == PacketType::binary_event ? PacketType::event : PacketType::ack;
  packet.attachments = 0;
  return true;
}

std::optional<Event> as_event(const Packet& packet) {
  if (packet.type != PacketType::event) return std::nullopt;
  const auto* args = packet.data.if_array();
  if (args == nullptr || args->empty()) return std::nullopt;
  const auto* name = args->front().if_string();
  if (name == nullptr || is_reserved_event_name(*name)) return std::nullopt;
  return Event{std::string(*name), boost::json::array(args->begin() + 1, args->end())};
}

std::string encode_event(std::string_view name, const boost::json::value& data) {
  std::string out = "2[";
  out += boost::json::serialize(boost::json::value(boost::json::string(name)));
  out += ',';
  out += to_json(data);
  out += ']';
  return out;
}

}  // namespace zovan::net::socket_io
