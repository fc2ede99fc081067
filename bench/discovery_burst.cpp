// A burst of datagrams at the discovery responder on loopback, one real request in ten: how many
// requests get their answer, and how long each answer took. A one-shot measurement with its own
// main, since the figures of interest (losses, tail latency of one burst) are not a per-call cost.
//
// Answers carry no identity, so the n-th answer is matched with the n-th request sent. With no
// losses that matching is exact; with losses it overstates latencies (an answer is matched with
// an earlier request than its own), so the figures stay an upper bound.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "core/control_state.h"
#include "net/discovery.h"
#include "platform/udp_socket.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using zovan::platform::Ipv4Endpoint;
using zovan::platform::UdpSocket;

constexpr int datagrams = 10'000;
constexpr int one_valid_in = 10;
constexpr std::string_view decoys[] = {"discover_pc_remote", "DISCOVER_PC_REMOTE\n", "",
                                       "\xff\xfe not text", "PC_REMOTE_SERVER_HERE"};

std::vector<Clock::time_point> receive_answers(UdpSocket& client, int expected) {
  std::vector<Clock::time_point> arrivals;
  std::array<std::byte, 64> buffer{};
  client.set_receive_timeout(1000ms);  // a second of silence means the rest are lost
  while (static_cast<int>(arrivals.size()) < expected) {
    const auto datagram = client.receive_from(buffer);
    if (!datagram) break;
    arrivals.push_back(Clock::now());
  }
  return arrivals;
}

std::vector<Clock::time_point> send_burst(UdpSocket& client, const Ipv4Endpoint& responder) {
  std::vector<Clock::time_point> sent;
  sent.reserve(datagrams / one_valid_in);
  for (int i = 0; i < datagrams; ++i) {
    const bool valid = i % one_valid_in == 0;
    const std::string_view payload =
        valid ? zovan::net::discovery_request : decoys[i % std::size(decoys)];
    if (valid) sent.push_back(Clock::now());
    client.send_to(std::as_bytes(std::span(payload)), responder);
  }
  return sent;
}

// Datagrams the kernel dropped for a full receive queue on the socket bound to port, from the
// last column of Linux's /proc/net/udp; -1 where that table is not there.
long queue_drops(std::uint16_t port) {
  std::FILE* table = std::fopen("/proc/net/udp", "r");
  if (table == nullptr) return -1;
  long drops = -1;
  char line[512];
  while (std::fgets(line, sizeof line, table) != nullptr) {
    unsigned address = 0, local_port = 0;
    if (std::sscanf(line, " %*d: %8X:%4X", &address, &local_port) != 2) continue;
    if (local_port != port) continue;
    const std::string_view text(line);
    const auto end = text.find_last_not_of(" \n");
    drops = std::strtol(line + text.find_last_of(' ', end) + 1, nullptr, 10);
  }
  std::fclose(table);
  return drops;
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main() {
  zovan::ControlState state;
  UdpSocket responder = zovan::net::open_discovery_socket(0);
  const Ipv4Endpoint address = Ipv4Endpoint::loopback(responder.local_endpoint().port);
  std::thread serving([&] { zovan::net::serve_discovery(responder, state); });

  UdpSocket client;
  client.bind(Ipv4Endpoint::loopback(0));
  const int valid = datagrams / one_valid_in;
  std::vector<Clock::time_point> arrivals;
  std::thread receiving([&] { arrivals = receive_answers(client, valid); });
  const auto burst_start = Clock::now();
  const auto sent = send_burst(client, address);
  const auto burst_time = Clock::now() - burst_start;
  receiving.join();

  std::vector<double> latencies;
  for (std::size_t i = 0; i < arrivals.size(); ++i)
    latencies.push_back(micros(arrivals[i] - sent[i]));
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies.empty() ? 0.0
                             : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
  };
  std::printf("datagrams sent: %d in %.1f ms (%d requests, %d decoys)\n", datagrams,
              micros(burst_time) / 1000, valid, datagrams - valid);
  std::printf("requests answered: %zu of %d\n", arrivals.size(), valid);
  std::printf("answer latency: p50 %.1f us, p99 %.1f us, max %.1f us%s\n", at(0.50), at(0.99),
              at(1.0), arrivals.size() == sent.size() ? "" : " (upper bound: answers were lost)");

  std::printf("kernel drops for a full queue: responder %ld, client %ld\n",
              queue_drops(address.port), queue_drops(client.local_endpoint().port));

  state.server_running = false;
  const std::string_view wake = "wake";
  client.send_to(std::as_bytes(std::span(wake)), address);
  serving.join();
}
