#include <cstdio>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <winsock2.h>

#include "platform/udp_socket.h"
#include "shell/local_ip.h"

namespace zovan::platform {
namespace {

TEST(WinsockUdpSocket, ConnectingChoosesALocalAddressAndPort) {
  UdpSocket socket;
  socket.connect(Ipv4Endpoint::loopback(9));
  const Ipv4Endpoint local = socket.local_endpoint();
  EXPECT_EQ(local.dotted_address(), "127.0.0.1");
  EXPECT_NE(local.port, 0);
}

TEST(WinsockUdpSocket, APortHeldByAnotherSocketIsRefusedWithTheSystemsReason) {
  UdpSocket holder;
  holder.bind(Ipv4Endpoint::loopback(0));
  UdpSocket second;
  try {
    second.bind(holder.local_endpoint());
    FAIL() << "the second bind succeeded";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), WSAEADDRINUSE);
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("bind: ", 0), 0u) << what;
    EXPECT_NE(what.find("10048"), std::string::npos) << what;
    EXPECT_EQ(what.find("Unknown error"), std::string::npos) << what;
  }
}

TEST(WinsockUdpSocket, MovedFromSocketsCloseNothing) {
  UdpSocket first;
  first.bind(Ipv4Endpoint::loopback(0));
  const Ipv4Endpoint bound = first.local_endpoint();
  UdpSocket second(std::move(first));
  UdpSocket third;
  third = std::move(second);
  EXPECT_EQ(third.local_endpoint(), bound);
}

TEST(LocalAddressProbe, GivesADottedAddress) {
  const std::string ip = shell::get_local_ip();
  int a, b, c, d;
  char extra;
  EXPECT_EQ(std::sscanf(ip.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &extra), 4) << ip;
}

}  // namespace
}  // namespace zovan::platform
