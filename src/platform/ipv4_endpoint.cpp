#include "platform/udp_socket.h"

namespace zovan::platform {

std::string Ipv4Endpoint::dotted_address() const {
  std::string text;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(address[i]);
  }
  return text;
}

}  // namespace zovan::platform
