#pragma once

#include <cstdint>
#include <string_view>

#include "core/control_state.h"
#include "platform/udp_socket.h"

namespace zovan::net {

// The port the phone app broadcasts to.
inline constexpr std::uint16_t discovery_port = 5555;
// The request the phone app sends and the answer it waits for: exact bytes, no terminator.
inline constexpr std::string_view discovery_request = "DISCOVER_PC_REMOTE";
inline constexpr std::string_view discovery_answer = "PC_REMOTE_SERVER_HERE";

// The responder's socket: broadcast permitted, then bound to 0.0.0.0:port without address
// reuse. Throws std::system_error when the port is taken or the socket cannot be made.
platform::UdpSocket open_discovery_socket(std::uint16_t port);

// Answers every exact request on socket to its sender's address and port, drops everything
// else, and swallows every failure of a turn. Returns once server_running is seen false, which
// it looks at about once a second on a quiet network. Runs on the calling thread.
void serve_discovery(platform::UdpSocket& socket, const ControlState& state);

// Body of the discovery thread: opens the socket on port and serves it. When the socket cannot
// be opened or bound, returns at once and silently: discovery stays off for the process.
void udp_discovery_listener(ControlState& state, std::uint16_t port = discovery_port);

}  // namespace zovan::net
