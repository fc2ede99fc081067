#include "shell/local_ip.h"

#include <exception>

#include "platform/udp_socket.h"

namespace zovan::shell {
namespace {

// From the documentation range (TEST-NET-1), which no real network uses, so the
// system answers with the interface of its default route. Connecting sends nothing to it.
constexpr platform::Ipv4Endpoint probe_target{{192, 0, 2, 1}, 80};

}  // namespace

std::string get_local_ip() {
  try {
    platform::UdpSocket probe;
    probe.connect(probe_target);
    return probe.local_endpoint().dotted_address();
  } catch (const std::exception&) {
    return "127.0.0.1";  // no route, no network, or no sockets at all
  }
}

}  // namespace zovan::shell
