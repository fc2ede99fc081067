#include "shell/local_ip.h"

#include <array>
#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace zovan::shell {
namespace {

bool is_dotted_ipv4(const std::string& text) {
  static const std::regex octet_form(
      R"((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3})");
  return std::regex_match(text, octet_form);
}

struct Run {
  int status;
  std::string output;
};

Run run(const std::string& command) {
  Run result{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 256> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) result.output += chunk.data();
  result.status = ::pclose(pipe);
  return result;
}

// How to enter a private network namespace here: as root directly, otherwise through a user
// namespace where the system allows them. Empty when neither works.
std::string unshare_network_command() {
  for (const char* command : {"unshare -n", "unshare -r -n"}) {
    if (run(std::string(command) + " true 2>/dev/null").status == 0) return command;
  }
  return {};
}

// The probe inside a private network namespace set up by shell_setup, which may add addresses
// and routes there: nothing it does reaches the machine's real network.
std::string probe_in_private_network(const std::string& unshare, const std::string& shell_setup) {
  const auto r = run(unshare + " sh -c '" + shell_setup + " " PRINT_LOCAL_IP "' 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

TEST(GetLocalIp, GivesADottedIpv4Address) {
  const std::string address = get_local_ip();
  EXPECT_TRUE(is_dotted_ipv4(address)) << address;
}

TEST(GetLocalIp, GivesTheAddressOfTheDefaultRouteOrLoopbackWithoutOne) {
  const std::string unshare = unshare_network_command();
  if (unshare.empty()) {
    GTEST_SKIP() << "unshare -n is not permitted here (needs root or user namespaces); the "
                    "no-route and chosen-address cases were not run";
  }
  EXPECT_EQ(probe_in_private_network(unshare, ""), "127.0.0.1\n") << "no interface up, no route";
  EXPECT_EQ(probe_in_private_network(unshare, "ip link set lo up &&"), "127.0.0.1\n")
      << "loopback only, no default route";
  EXPECT_EQ(probe_in_private_network(unshare,
                                     "ip link set lo up && ip addr add 10.77.0.5/32 dev lo && "
                                     "ip route add default dev lo src 10.77.0.5 &&"),
            "10.77.0.5\n")
      << "the default route's source address";
}

}  // namespace
}  // namespace zovan::shell
