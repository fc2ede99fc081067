#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zovan::platform {

// An IPv4 address and port in host terms: address[0] is the first dotted number.
struct Ipv4Endpoint {
  std::array<std::uint8_t, 4> address{};
  std::uint16_t port = 0;

  static Ipv4Endpoint any(std::uint16_t port) { return {{0, 0, 0, 0}, port}; }
  static Ipv4Endpoint loopback(std::uint16_t port) { return {{127, 0, 0, 1}, port}; }

  // The address alone, dotted ("192.168.1.20").
  std::string dotted_address() const;

  friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

// One datagram taken off the socket by UdpSocket::receive_from.
struct ReceivedDatagram {
  // The datagram's real length, which exceeds the buffer when it did not fit; then only the
  // buffer's bytes were kept. Where the platform cannot tell the real length of a cut datagram,
  // it reports the buffer's size plus one.
  std::size_t length = 0;
  Ipv4Endpoint sender;

  bool fits_in(std::span<const std::byte> buffer) const { return length <= buffer.size(); }
};

// An IPv4 datagram socket that closes itself. Not shared between threads. Every failure throws
// std::system_error naming the call that failed.
class UdpSocket {
 public:
  UdpSocket();
  ~UdpSocket();
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Permission to send to broadcast addresses (SO_BROADCAST).
  void set_broadcast(bool enabled);
  // Binds without address reuse, so a port another socket holds is refused.
  void bind(const Ipv4Endpoint& local);
  // Longest wait of one receive_from; replaces any earlier value.
  void set_receive_timeout(std::chrono::milliseconds timeout);
  // Waits for one datagram and copies as much as fits into buffer. Empty when the receive
  // time-out passed first.
  std::optional<ReceivedDatagram> receive_from(std::span<std::byte> buffer);
  // Sends the whole of payload as one datagram.
  void send_to(std::span<const std::byte> payload, const Ipv4Endpoint& destination);
  // Fixes the peer and lets the system choose the local address; sends nothing.
  void connect(const Ipv4Endpoint& remote);
  // The address and port the socket is bound to (port 0 bindings come back with the real port).
  Ipv4Endpoint local_endpoint() const;

 private:
  void close() noexcept;

  // The OS handle, widened so that both a descriptor and a Winsock SOCKET fit; -1 when moved from.
  std::intptr_t handle_;
};

}  // namespace zovan::platform
