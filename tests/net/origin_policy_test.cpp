#include "net/origin_policy.h"

#include <optional>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace zovan::net {
namespace {

struct OriginCase {
  std::optional<std::string_view> origin;
  std::string_view host;
  bool allowed;
};

constexpr std::string_view lan_host = "192.168.1.20:5000";

TEST(OriginPolicy, LocalNetworkAcceptsOnlyLocalOrigins) {
  const OriginCase cases[] = {
      // the phone app and other native clients send none
      {std::nullopt, lan_host, true},
      {std::nullopt, "", true},
      // the page came from this server's own host, whatever the port
      {"http://zovan-pc.example:5000", "zovan-pc.example:5000", true},
      {"https://ZOVAN-PC.Example", "zovan-pc.example:5000", true},
      {"http://[2001:db8::7]:8080", "[2001:db8:0:0::7]:5000", true},
      {"http://zovan-pc.example", "other.example", false},
      {"http://zovan-pc.example", "", false},
      // localhost and loopback
      {"http://localhost:3000", lan_host, true},
      {"http://LocalHost", lan_host, true},
      {"http://127.0.0.1:8080", lan_host, true},
      {"http://127.200.3.4", lan_host, true},
      {"http://[::1]:5000", lan_host, true},
      {"http://localhost.evil.example", lan_host, false},
      {"http://127.0.0.1.evil.example", lan_host, false},
      // private ranges and link-local
      {"http://192.168.0.10", lan_host, true},
      {"http://10.1.2.3:80", lan_host, true},
      {"http://172.16.0.1", lan_host, true},
      {"http://172.31.255.255", lan_host, true},
      {"http://169.254.10.1", lan_host, true},
      {"http://[fe80::1c2a:3bff:fe4d:5e6f]", lan_host, true},
      {"http://[febf::1]", lan_host, true},
      {"http://[fd12:3456::1]", lan_host, true},
      {"http://[fc00::1]", lan_host, true},
      {"http://[::ffff:192.168.1.2]", lan_host, true},
      {"http://172.15.255.255", lan_host, false},
      {"http://172.32.0.1", lan_host, false},
      {"http://192.169.0.1", lan_host, false},
      {"http://11.0.0.1", lan_host, false},
      {"http://0.0.0.0", lan_host, false},
      {"http://8.8.8.8", lan_host, false},
      {"http://[fec0::1]", lan_host, false},
      {"http://[2001:db8::1]", lan_host, false},
      {"http://[::ffff:8.8.8.8]", lan_host, false},
      {"http://[::]", lan_host, false},
      // public names, opaque and unparsable origins
      {"https://evil.example", lan_host, false},
      {"null", lan_host, false},
      {"", lan_host, false},
      {"localhost", lan_host, false},
      {"http://", lan_host, false},
      {"http://user@localhost", lan_host, false},
      {"http://localhost/page", lan_host, false},
      {"http://localhost?x", lan_host, false},
      {"http://[::1", lan_host, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(origin_allowed(c.origin, c.host, OriginPolicy::local_network), c.allowed)
        << (c.origin ? *c.origin : "(none)") << " at " << c.host;
  }
}

TEST(OriginPolicy, AnyAcceptsEverything) {
  for (std::string_view origin : {"https://evil.example", "null", "", "http://[::1"}) {
    EXPECT_TRUE(origin_allowed(origin, lan_host, OriginPolicy::any)) << origin;
  }
}

TEST(HostPolicy, OnlyNamesOfThisMachineAndAddressesPass) {
  const std::pair<std::string_view, bool> cases[] = {
      // the phone app connects by address
      {"192.168.1.20:5000", true},
      {"10.0.0.7", true},
      {"8.8.8.8:5000", true},
      {"[fe80::1]:5000", true},
      {"[::1]", true},
      {"", true},
      // this machine by name
      {"localhost:5000", true},
      {"LOCALHOST", true},
      {"localhost.:5000", true},
      {"app.localhost:5000", true},
      {"zovan-pc:5000", true},
      {"Zovan-PC.local:5000", true},
      {"zovan-pc.home.lan", true},
      {"zovan-pc.home.lan.", true},
      // names someone else's DNS may point here
      {"evil.example:5000", false},
      {"evil.example", false},
      {"localhost.evil.example", false},
      {"zovan-pc.evil.example", false},
      {"evilzovan-pc.local", false},
      {"zovan-pc.home.lan.local", false},
      {"127.1", false},
      {"user@192.168.1.20", false},
      {"[::1", false},
  };
  for (const auto& [host, allowed] : cases) {
    EXPECT_EQ(host_allowed(host, "zovan-pc.home.lan"), allowed) << host;
    EXPECT_EQ(host_allowed(host, "zovan-pc"), allowed && host.find("home.lan") == host.npos)
        << host << " with a host name of one label";
  }
  // A machine whose name could not be read knows only addresses and localhost.
  EXPECT_FALSE(host_allowed("zovan-pc.local", ""));
  EXPECT_TRUE(host_allowed("localhost", ""));
}

}  // namespace
}  // namespace zovan::net
