#include "net/discovery.h"

#include <array>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <span>

namespace zovan::net {
namespace {

using namespace std::chrono_literals;

// Long enough that the quiet loop costs nothing, short enough that quitting is seen in a second.
constexpr auto receive_timeout = 1000ms;
constexpr std::size_t receive_buffer_size = 1024;

bool is_request(std::span<const std::byte> buffer, const platform::ReceivedDatagram& datagram) {
  // A datagram cut to fit the buffer is never a request, whatever its first bytes say.
  return datagram.fits_in(buffer) && datagram.length == discovery_request.size() &&
         std::memcmp(buffer.data(), discovery_request.data(), discovery_request.size()) == 0;
}

void serve_one_turn(platform::UdpSocket& socket, std::span<std::byte> buffer) {
  // Cheap enough to repeat; keeps every turn independent of what came before it.
  socket.set_receive_timeout(receive_timeout);
  const auto datagram = socket.receive_from(buffer);
  if (!datagram || !is_request(buffer, *datagram)) return;
  socket.send_to(std::as_bytes(std::span(discovery_answer)), datagram->sender);
}

}  // namespace

platform::UdpSocket open_discovery_socket(std::uint16_t port) {
  platform::UdpSocket socket;
  socket.set_broadcast(true);
  socket.bind(platform::Ipv4Endpoint::any(port));
  return socket;
}

void serve_discovery(platform::UdpSocket& socket, const ControlState& state) {
  std::array<std::byte, receive_buffer_size> buffer{};
  while (state.server_running.load()) {
    try {
      serve_one_turn(socket, buffer);
    } catch (const std::exception&) {
      // A receive or send failure concerns one datagram only; the next turn starts afresh.
    }
  }
}

void udp_discovery_listener(ControlState& state, std::uint16_t port) {
  std::optional<platform::UdpSocket> socket;
  try {
    socket = open_discovery_socket(port);
  } catch (const std::exception&) {
    return;  // another program holds the port: the rest of the system runs without discovery
  }
  serve_discovery(*socket, state);
}

}  // namespace zovan::net
