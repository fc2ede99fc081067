#pragma once

#include <string>

namespace zovan::shell {

// The IPv4 address, dotted, that this PC would use to reach the outside network; found by
// connecting a datagram socket (which sends nothing). "127.0.0.1" when there is no route or any
// step fails.
std::string get_local_ip();

}  // namespace zovan::shell
