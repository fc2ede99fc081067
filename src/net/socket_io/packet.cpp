#include "net/socket_io/packet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/serializer.hpp>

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

// What the placeholders under `value` expand to, in bytes; stops counting past `limit`.
std::size_t placed_bytes(const boost::json::value& value,
                         const std::vector<std::string>& attachments, std::size_t limit) {
  std::size_t total = 0;
  const auto add = [&](std::size_t bytes) {
    total = bytes > limit - total ? limit + 1 : total + bytes;
  };
  if (const auto* object = value.if_object()) {
    const auto* flag = object->if_contains("_placeholder");
    if (flag != nullptr && flag->is_bool() && flag->get_bool()) {
      const auto index = placeholder_index(*object, attachments.size());
      return index ? std::min(attachments[*index].size(), limit + 1) : 0;
    }
    for (const auto& member : *object) {
      add(placed_bytes(member.value(), attachments, limit));
      if (total > limit) break;
    }
  } else if (const auto* array = value.if_array()) {
    for (const auto& element : *array) {
      add(placed_bytes(element, attachments, limit));
      if (total > limit) break;
    }
  }
  return total;
}

bool all_numbers_finite(const boost::json::value& value);

bool all_numbers_finite(const boost::json::object& object) {
  return std::all_of(object.begin(), object.end(),
                     [](const auto& member) { return all_numbers_finite(member.value()); });
}

bool all_numbers_finite(const boost::json::value& value) {
  if (const auto* number = value.if_double()) return std::isfinite(*number);
  if (const auto* object = value.if_object()) return all_numbers_finite(*object);
  if (const auto* array = value.if_array()) {
    return std::all_of(array->begin(), array->end(),
                       [](const auto& element) { return all_numbers_finite(element); });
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

// A size near that of the JSON text, so it is written in one allocation: strings as they are,
// a guess for the rest (escapes make it longer; the writer grows the buffer then).
std::size_t json_size_hint(const boost::json::value& value);

std::size_t json_size_hint(const boost::json::object& object) {
  std::size_t size = 2;
  for (const auto& member : object)
    size += member.key().size() + 4 + json_size_hint(member.value());
  return size;
}

std::size_t json_size_hint(const boost::json::value& value) {
  if (const auto* text = value.if_string()) return text->size() + 2;
  if (const auto* object = value.if_object()) return json_size_hint(*object);
  if (const auto* array = value.if_array()) {
    std::size_t size = 2;
    for (const auto& element : *array) size += json_size_hint(element) + 1;
    return size;
  }
  return 24;
}

// Appends what `writer` writes to `out`, straight into its buffer.
void append_all(std::string& out, boost::json::serializer& writer) {
  while (!writer.done()) {
    std::size_t used = out.size();
    if (out.capacity() - used < 64) out.reserve(2 * out.capacity() + 64);
    out.resize(out.capacity());
    used += writer.read(out.data() + used, out.size() - used).size();
    out.resize(used);
  }
}

// Appends the JSON text of `data`, a value or an object. Peers may send numbers too large for a
// double ("1e999"), which Boost.JSON would write back as Infinity, no JSON at all; they go out as
// null, as JavaScript writes them.
template <typename Json>
void append_json(std::string& out, const Json& data) {
  boost::json::serializer writer;
  if (all_numbers_finite(data)) {
    writer.reset(&data);
    return append_all(out, writer);
  }
  boost::json::value copy = data;
  non_finite_to_null(copy);
  writer.reset(&copy);
  append_all(out, writer);
}

std::string to_json(const boost::json::value& value) {
  std::string out;
  out.reserve(json_size_hint(value));
  append_json(out, value);
  return out;
}

template <typename Json>
std::string event_text(std::string_view prefix, std::string_view name, const Json& data) {
  std::string out;
  out.reserve(prefix.size() + name.size() + json_size_hint(data) + 8);
  out += prefix;
  out += "2[";
  boost::json::serializer writer;
  writer.reset(boost::json::string_view(name.data(), name.size()));
  append_all(out, writer);
  out += ',';
  append_json(out, data);
  out += ']';
  return out;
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

std::size_t placeholder_bytes(const Packet& packet, const std::vector<std::string>& attachments,
                              std::size_t limit) {
  return placed_bytes(packet.data, attachments, limit);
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
  return event_text({}, name, data);
}

std::string encode_event(std::string_view prefix, std::string_view name,
                         const boost::json::object& data) {
  return event_text(prefix, name, data);
}

}  // namespace zovan::net::socket_io
