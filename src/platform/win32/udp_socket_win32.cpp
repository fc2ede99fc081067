// IPv4 datagram sockets through Winsock.
#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/udp_socket.h"
#include "platform/win32/win32_error.h"

namespace zovan::platform {
namespace {

// Winsock needs WSAStartup before the first socket; once for the process, never undone, since
// sockets (the discovery one) live until the process ends.
void start_winsock_once() {
  static const int status = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (status != 0) {
    throw std::system_error(status, win32::windows_category(), "WSAStartup");
  }
}

[[noreturn]] void fail(const char* call) {
  const int code = ::WSAGetLastError();
  throw std::system_error(code, win32::windows_category(), call);
}

SOCKET socket_of(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

sockaddr_in to_sockaddr(const Ipv4Endpoint& endpoint) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = ::htons(endpoint.port);
  std::memcpy(&addr.sin_addr.s_addr, endpoint.address.data(), 4);  // already network order
  return addr;
}

Ipv4Endpoint from_sockaddr(const sockaddr_in& addr) {
  Ipv4Endpoint endpoint;
  std::memcpy(endpoint.address.data(), &addr.sin_addr.s_addr, 4);
  endpoint.port = ::ntohs(addr.sin_port);
  return endpoint;
}

// The largest payload of one IPv4 datagram.
constexpr std::size_t largest_datagram = 65'507;

}  // namespace

UdpSocket::UdpSocket() : handle_(-1) {
  start_winsock_once();
  // Overlapped, as socket() makes them (Wine ignores receive time-outs on the other kind), and
  // not inherited by child processes, as SOCK_CLOEXEC does elsewhere.
  const SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) fail("WSASocketW");
  handle_ = static_cast<std::intptr_t>(s);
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
  if (handle_ != -1) ::closesocket(socket_of(handle_));
  handle_ = -1;
}

void UdpSocket::set_broadcast(bool enabled) {
  const BOOL value = enabled ? TRUE : FALSE;
  if (::setsockopt(socket_of(handle_), SOL_SOCKET, SO_BROADCAST,
                   reinterpret_cast<const char*>(&value), sizeof value) != 0) {
    fail("setsockopt(SO_BROADCAST)");
  }
}

void UdpSocket::bind(const Ipv4Endpoint& local) {
  // Windows lets a later socket that asks for SO_REUSEADDR take over a bound port; exclusive
  // use keeps "a port another socket holds is refused" true in both directions.
  const BOOL exclusive = TRUE;
  if (::setsockopt(socket_of(handle_), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0) {
    fail("setsockopt(SO_EXCLUSIVEADDRUSE)");
  }
  const sockaddr_in addr = to_sockaddr(local);
  if (::bind(socket_of(handle_), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    fail("bind");
  }
}

void UdpSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
  // Winsock takes whole milliseconds, and 0 would mean "wait for ever".
  const DWORD millis = static_cast<DWORD>(std::clamp<long long>(timeout.count(), 1, 0x7fffffff));
  if (::setsockopt(socket_of(handle_), SOL_SOCKET, SO_RCVTIMEO,
                   reinterpret_cast<const char*>(&millis), sizeof millis) != 0) {
    fail("setsockopt(SO_RCVTIMEO)");
  }
}

std::optional<ReceivedDatagram> UdpSocket::receive_from(std::span<std::byte> buffer) {
  // Winsock cuts a datagram that does not fit without saying how long it was; a buffer that
  // holds any datagram keeps the real length, as on other systems.
  std::array<char, largest_datagram> whole;
  sockaddr_in from{};
  int from_len = sizeof from;
  const int n = ::recvfrom(socket_of(handle_), whole.data(), static_cast<int>(whole.size()), 0,
                           reinterpret_cast<sockaddr*>(&from), &from_len);
  if (n == SOCKET_ERROR) {
    if (::WSAGetLastError() == WSAETIMEDOUT) return std::nullopt;
    fail("recvfrom");
  }
  const auto length = static_cast<std::size_t>(n);
  std::memcpy(buffer.data(), whole.data(), std::min(length, buffer.size()));
  return ReceivedDatagram{length, from_sockaddr(from)};
}

void UdpSocket::send_to(std::span<const std::byte> payload, const Ipv4Endpoint& destination) {
  const sockaddr_in addr = to_sockaddr(destination);
  const int n = ::sendto(socket_of(handle_), reinterpret_cast<const char*>(payload.data()),
                         static_cast<int>(payload.size()), 0,
                         reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (n == SOCKET_ERROR) fail("sendto");
  if (static_cast<std::size_t>(n) != payload.size()) {
    throw std::system_error(std::make_error_code(std::errc::message_size), "sendto: datagram cut");
  }
}

void UdpSocket::connect(const Ipv4Endpoint& remote) {
  const sockaddr_in addr = to_sockaddr(remote);
  if (::connect(socket_of(handle_), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    fail("connect");
  }
}

Ipv4Endpoint UdpSocket::local_endpoint() const {
  sockaddr_in addr{};
  int len = sizeof addr;
  if (::getsockname(socket_of(handle_), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    fail("getsockname");
  }
  return from_sockaddr(addr);
}

}  // namespace zovan::platform
