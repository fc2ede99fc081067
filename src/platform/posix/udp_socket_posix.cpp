#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/udp_socket.h"

namespace zovan::platform {
namespace {

[[noreturn]] void fail(const char* call) {
  throw std::system_error(errno, std::generic_category(), call);
}

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

sockaddr_in to_sockaddr(const Ipv4Endpoint& endpoint) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(endpoint.port);
  std::memcpy(&addr.sin_addr.s_addr, endpoint.address.data(), 4);  // already network order
  return addr;
}

Ipv4Endpoint from_sockaddr(const sockaddr_in& addr) {
  Ipv4Endpoint endpoint;
  std::memcpy(endpoint.address.data(), &addr.sin_addr.s_addr, 4);
  endpoint.port = ntohs(addr.sin_port);
  return endpoint;
}

}  // namespace

UdpSocket::UdpSocket() : handle_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  if (handle_ < 0) fail("socket");
}

UdpSocket::~UdpSocket() { close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

void UdpSocket::close() noexcept {
  if (handle_ >= 0) ::close(fd_of(handle_));
  handle_ = -1;
}

void UdpSocket::set_broadcast(bool enabled) {
  const int value = enabled ? 1 : 0;
  if (::setsockopt(fd_of(handle_), SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0) {
    fail("setsockopt(SO_BROADCAST)");
  }
}

void UdpSocket::bind(const Ipv4Endpoint& local) {
  const sockaddr_in addr = to_sockaddr(local);
  if (::bind(fd_of(handle_), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    fail("bind");
  }
}

void UdpSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
  // A zero timeval would mean "wait for ever"; the shortest real wait is one microsecond.
  const auto micros = std::max<long long>(1, timeout.count() * 1000);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(micros / 1'000'000);
  tv.tv_usec = static_cast<suseconds_t>(micros % 1'000'000);
  if (::setsockopt(fd_of(handle_), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
    fail("setsockopt(SO_RCVTIMEO)");
  }
}

std::optional<ReceivedDatagram> UdpSocket::receive_from(std::span<std::byte> buffer) {
  sockaddr_in from{};
  socklen_t from_len = sizeof from;
  // MSG_TRUNC makes recvfrom return the datagram's real length even when it was cut.
  const ssize_t n = ::recvfrom(fd_of(handle_), buffer.data(), buffer.size(), MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &from_len);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    fail("recvfrom");
  }
  return ReceivedDatagram{static_cast<std::size_t>(n), from_sockaddr(from)};
}

void UdpSocket::send_to(std::span<const std::byte> payload, const Ipv4Endpoint& destination) {
  const sockaddr_in addr = to_sockaddr(destination);
  const ssize_t n = ::sendto(fd_of(handle_), payload.data(), payload.size(), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (n < 0) fail("sendto");
  if (static_cast<std::size_t>(n) != payload.size()) {
    throw std::system_error(std::make_error_code(std::errc::message_size), "sendto: datagram cut");
  }
}

void UdpSocket::connect(const Ipv4Endpoint& remote) {
  const sockaddr_in addr = to_sockaddr(remote);
  if (::connect(fd_of(handle_), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    fail("connect");
  }
}

Ipv4Endpoint UdpSocket::local_endpoint() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd_of(handle_), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    fail("getsockname");
  }
  return from_sockaddr(addr);
}

}  // namespace zovan::platform
