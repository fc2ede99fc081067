#include "net/discovery.h"

#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "platform/udp_socket.h"

namespace zovan::net {
namespace {

using namespace std::chrono_literals;
using platform::Ipv4Endpoint;
using platform::UdpSocket;

struct Reply {
  std::string payload;
  Ipv4Endpoint sender;
};

// A phone app stand-in on its own loopback port.
class PhoneClient {
 public:
  PhoneClient() { socket_.bind(Ipv4Endpoint::loopback(0)); }

  void send(std::string_view payload, const Ipv4Endpoint& to) {
    socket_.send_to(std::as_bytes(std::span(payload)), to);
  }
  std::optional<Reply> receive(std::chrono::milliseconds wait) {
    std::array<std::byte, 2048> buffer{};
    socket_.set_receive_timeout(wait);
    const auto datagram = socket_.receive_from(buffer);
    if (!datagram) return std::nullopt;
    return Reply{std::string(reinterpret_cast<const char*>(buffer.data()), datagram->length),
                 datagram->sender};
  }
  UdpSocket& socket() { return socket_; }

 private:
  UdpSocket socket_;
};

// The responder serving a socket bound before the first datagram is sent, so nothing races.
class DiscoveryResponder : public ::testing::Test {
 protected:
  void SetUp() override {
    socket_ = open_discovery_socket(0);
    port_ = socket_->local_endpoint().port;
    thread_ = std::thread([this] { serve_discovery(*socket_, state_); });
  }
  void TearDown() override {
    state_.server_running = false;
    PhoneClient().send("wake up", address());  // ends the current turn without its time-out
    thread_.join();
  }
  Ipv4Endpoint address() const { return Ipv4Endpoint::loopback(port_); }

  ControlState state_;
  std::optional<UdpSocket> socket_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Answers are queued on the client's socket before the responder reads its next datagram, so
// once one answer is in, a second one would already be waiting.
constexpr auto answer_wait = 2000ms;
constexpr auto nothing_more_wait = 50ms;

TEST_F(DiscoveryResponder, AnswersEachSenderExactlyAtItsOwnPortFromTheListeningPort) {
  PhoneClient first, second;
  first.send("DISCOVER_PC_REMOTE", address());
  second.send("DISCOVER_PC_REMOTE", address());
  for (PhoneClient* client : {&first, &second}) {
    const auto reply = client->receive(answer_wait);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->payload, "PC_REMOTE_SERVER_HERE");
    EXPECT_EQ(reply->payload.size(), 21u);
    EXPECT_EQ(reply->sender, address());
    EXPECT_FALSE(client->receive(nothing_more_wait));
  }
}

TEST_F(DiscoveryResponder, AnswersABroadcastRequestToTheSendersAddress) {
  PhoneClient client;
  client.socket().set_broadcast(true);
  client.send("DISCOVER_PC_REMOTE", Ipv4Endpoint{{127, 255, 255, 255}, port_});
  const auto reply = client.receive(answer_wait);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->payload, "PC_REMOTE_SERVER_HERE");
}

TEST_F(DiscoveryResponder, IgnoresEverythingButTheExactRequestAndKeepsServing) {
  const std::string request = "DISCOVER_PC_REMOTE";
  const struct {
    const char* what;
    std::string payload;
  } cases[] = {
      {"lower case", "discover_pc_remote"},
      {"trailing line feed", request + "\n"},
      {"trailing space", request + " "},
      {"leading space", " " + request},
      {"trailing NUL", request + std::string(1, '\0')},
      {"one byte short", request.substr(0, 17)},
      {"empty datagram", ""},
      {"invalid UTF-8", "\xff\xfe\xc3\x28" + request},
      {"our own answer", "PC_REMOTE_SERVER_HERE"},
      {"exactly the buffer, request first", request + std::string(1024 - 18, 'x')},
      {"longer than the buffer, request first", request + std::string(1025 - 18, 'x')},
      {"far longer than the buffer", request + std::string(60000, 'x')},
  };
  PhoneClient client;
  for (const auto& c : cases) {
    client.send(c.payload, address());
    client.send(request, address());
    const auto reply = client.receive(answer_wait);
    ASSERT_TRUE(reply) << c.what << ": the request after it was not answered";
    EXPECT_EQ(reply->payload, "PC_REMOTE_SERVER_HERE") << c.what;
    EXPECT_FALSE(client.receive(nothing_more_wait)) << c.what << " was answered";
  }
}

TEST_F(DiscoveryResponder, AnswersEveryRequestOfARun) {
  constexpr int requests = 50;
  PhoneClient client;
  for (int i = 0; i < requests; ++i) client.send("DISCOVER_PC_REMOTE", address());
  for (int i = 0; i < requests; ++i) {
    const auto reply = client.receive(answer_wait);
    ASSERT_TRUE(reply) << "answer " << i << " missing";
    EXPECT_EQ(reply->payload, "PC_REMOTE_SERVER_HERE");
  }
  EXPECT_FALSE(client.receive(nothing_more_wait));
}

// Ends a listener thread that a failing check left running, so the test fails instead of hanging.
struct StopListenerOnExit {
  ControlState& state;
  std::uint16_t port;
  ~StopListenerOnExit() {
    state.server_running = false;
    PhoneClient().send("wake up", Ipv4Endpoint::loopback(port));
  }
};

TEST(DiscoveryListener, ReturnsAtOnceAndSilentlyWhenThePortIsTaken) {
  UdpSocket holder;
  holder.bind(Ipv4Endpoint::any(0));
  ControlState state;  // server_running stays true: only the failed bind may end the listener
  auto listener = std::async(std::launch::async, [&] {
    testing::internal::CaptureStdout();
    udp_discovery_listener(state, holder.local_endpoint().port);
    return testing::internal::GetCapturedStdout();
  });
  const StopListenerOnExit guard{state, holder.local_endpoint().port};
  ASSERT_EQ(listener.wait_for(5s), std::future_status::ready) << "listener kept running";
  EXPECT_EQ(listener.get(), "");
}

TEST(DiscoveryListener, AnswersOnItsPortAndEndsWithinAboutASecondOfShutdown) {
  const std::uint16_t port = [] {
    UdpSocket probe;  // a port free a moment ago; closed again so the listener can take it
    probe.bind(Ipv4Endpoint::any(0));
    return probe.local_endpoint().port;
  }();
  ControlState state;
  auto listener = std::async(std::launch::async, [&] { udp_discovery_listener(state, port); });
  const StopListenerOnExit guard{state, port};

  // The listener binds on its own thread, so ask until it is there.
  PhoneClient client;
  std::optional<Reply> reply;
  for (int attempt = 0; attempt < 50 && !reply; ++attempt) {
    client.send("DISCOVER_PC_REMOTE", Ipv4Endpoint::loopback(port));
    reply = client.receive(100ms);
  }
  ASSERT_TRUE(reply) << "no answer on port " << port;
  EXPECT_EQ(reply->payload, "PC_REMOTE_SERVER_HERE");

  const auto stop_requested = std::chrono::steady_clock::now();
  state.server_running = false;
  ASSERT_EQ(listener.wait_for(5s), std::future_status::ready) << "listener ignored shutdown";
  EXPECT_LT(std::chrono::steady_clock::now() - stop_requested, 2500ms);
}

TEST(DiscoverySocket, MaySendToABroadcastAddress) {
  UdpSocket socket = open_discovery_socket(0);
  const std::string_view probe = "probe";
  // Refused with EACCES unless broadcast permission was given.
  EXPECT_NO_THROW(socket.send_to(std::as_bytes(std::span(probe)),
                                 Ipv4Endpoint{{127, 255, 255, 255}, socket.local_endpoint().port}));
}

// The responder's only defence against a cut datagram that happens to start with the request.
TEST(DatagramSocket, TellsTheRealLengthOfACutDatagramAndAnEmptyOneFromATimeout) {
  UdpSocket receiver;
  receiver.bind(Ipv4Endpoint::loopback(0));
  receiver.set_receive_timeout(2000ms);
  PhoneClient sender;
  std::array<std::byte, 16> small{};

  sender.send(std::string(1500, 'a'), receiver.local_endpoint());
  auto datagram = receiver.receive_from(small);
  ASSERT_TRUE(datagram);
  EXPECT_EQ(datagram->length, 1500u);
  EXPECT_FALSE(datagram->fits_in(small));
  EXPECT_EQ(datagram->sender, sender.socket().local_endpoint());

  sender.send("", receiver.local_endpoint());
  datagram = receiver.receive_from(small);
  ASSERT_TRUE(datagram) << "an empty datagram is not a time-out";
  EXPECT_EQ(datagram->length, 0u);

  receiver.set_receive_timeout(20ms);
  EXPECT_FALSE(receiver.receive_from(small));
}

}  // namespace
}  // namespace zovan::net
