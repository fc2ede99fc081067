#include "net/engine_io/handshake.h"

#include <optional>
#include <string>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

namespace zovan::net::engine_io {
namespace {

using namespace std::chrono_literals;

struct QueryCase {
  const char* target;
  std::optional<Transport> transport;  // nullopt: refused with `error`
  std::optional<std::string> sid;
  ErrorCode error;
};

constexpr auto polling = Transport::polling;
constexpr auto websocket = Transport::websocket;
constexpr auto refused = std::nullopt;
constexpr auto none = std::nullopt;

TEST(RequestQuery, ReadsTransportAndSidAndRefusesAsTheProtocolSays) {
  const QueryCase cases[] = {
      {"/socket.io/?EIO=4&transport=polling&t=PQ1x8Zk", polling, none, {}},
      {"/socket.io/?EIO=4&transport=websocket", websocket, none, {}},
      {"/socket.io/?transport=polling&EIO=4&sid=Ab_-12", polling, "Ab_-12", {}},
      {"/socket.io/?EIO=4&transport=websocket&sid=a%2Bb", websocket, "a+b", {}},
      {"/socket.io/?EIO=4&transport=polling&sid=", polling, none, {}},
      {"/socket.io/?EIO=4&transport=polling&transport=websocket", websocket, none, {}},
      {"/socket.io/?EIO=3&EIO=4&transport=polling", polling, none, {}},
      // transport
      {"/socket.io/?EIO=4", refused, none, ErrorCode::unknown_transport},
      {"/socket.io/", refused, none, ErrorCode::unknown_transport},
      {"/socket.io/?EIO=4&transport=", refused, none, ErrorCode::unknown_transport},
      {"/socket.io/?EIO=4&transport=flashsocket", refused, none, ErrorCode::unknown_transport},
      {"/socket.io/?EIO=4&transport=webtransport", refused, none, ErrorCode::unknown_transport},
      {"/socket.io/?EIO=4&transport=Polling", refused, none, ErrorCode::unknown_transport},
      {"/socket.io/?EIO=9&transport=bogus&sid=x", refused, none, ErrorCode::unknown_transport},
      // protocol version on a handshake
      {"/socket.io/?EIO=3&transport=polling", refused, none,
       ErrorCode::unsupported_protocol_version},
      {"/socket.io/?transport=polling", refused, none, ErrorCode::unsupported_protocol_version},
      {"/socket.io/?EIO&transport=websocket", refused, none,
       ErrorCode::unsupported_protocol_version},
      {"/socket.io/?EIO=04&transport=polling", refused, none,
       ErrorCode::unsupported_protocol_version},
      {"/socket.io/?EIO=4.0&transport=polling", refused, none,
       ErrorCode::unsupported_protocol_version},
      {"/socket.io/?EIO=4&EIO=3&transport=polling", refused, none,
       ErrorCode::unsupported_protocol_version},
      // protocol version on a session's request
      {"/socket.io/?EIO=3&transport=polling&sid=abc", refused, none, ErrorCode::bad_request},
      {"/socket.io/?transport=websocket&sid=abc", refused, none, ErrorCode::bad_request},
      // not a target at all
      {"/socket.io/?EIO=4&transport=polling&sid=%zz", refused, none, ErrorCode::bad_request},
      {"socket.io/?EIO=4&transport=polling", refused, none, ErrorCode::bad_request},
      {"", refused, none, ErrorCode::bad_request},
  };
  for (const auto& c : cases) {
    const auto result = parse_request_query(c.target);
    if (c.transport) {
      ASSERT_TRUE(result.query) << c.target;
      EXPECT_EQ(result.query->transport, *c.transport) << c.target;
      EXPECT_EQ(result.query->sid, c.sid) << c.target;
    } else {
      EXPECT_FALSE(result.query) << c.target;
      EXPECT_EQ(result.error, c.error) << c.target;
    }
  }
}

TEST(RequestQuery, OnlyTheEngineIoPathIsServed) {
  for (const char* target :
       {"/socket.io/", "/socket.io/?EIO=4&transport=polling", "/socket.io/x"}) {
    EXPECT_TRUE(is_engine_io_target(target)) << target;
  }
  for (const char* target : {"/socket.io", "/socket.io?EIO=4", "/", "/socket.iox/", "/a/socket.io/",
                             "", "/SOCKET.IO/"}) {
    EXPECT_FALSE(is_engine_io_target(target)) << target;
  }
}

TEST(OpenPacket, CarriesTheSettingsInTheProtocolsOrder) {
  const HandshakeSettings polling_settings{25'000ms, 20'000ms, 1'000'000, true};
  EXPECT_EQ(encode_open_data("lv_VI97HAXpY6yYWAAAC", polling_settings),
            R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":["websocket"],"pingInterval":25000,)"
            R"("pingTimeout":20000,"maxPayload":1000000})");

  const HandshakeSettings websocket_settings{300ms, 200ms, 5'000, false};
  EXPECT_EQ(encode_open_data("s", websocket_settings),
            R"({"sid":"s","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})");
}

TEST(OpenPacket, SidIsEscapedAsJsonText) {
  const std::string sid = "a\"b\\c";
  const auto data = boost::json::parse(encode_open_data(sid, {1ms, 1ms, 1, true}));
  EXPECT_EQ(data.at("sid").as_string(), sid);
}

TEST(ErrorBody, UsesTheProtocolsCodesAndMessages) {
  const std::pair<ErrorCode, const char*> cases[] = {
      {ErrorCode::unknown_transport, R"({"code":0,"message":"Transport unknown"})"},
      {ErrorCode::unknown_sid, R"({"code":1,"message":"Session ID unknown"})"},
      {ErrorCode::bad_handshake_method, R"({"code":2,"message":"Bad handshake method"})"},
      {ErrorCode::bad_request, R"({"code":3,"message":"Bad request"})"},
      {ErrorCode::forbidden, R"({"code":4,"message":"Forbidden"})"},
      {ErrorCode::unsupported_protocol_version,
       R"({"code":5,"message":"Unsupported protocol version"})"},
  };
  for (const auto& [code, body] : cases) {
    EXPECT_EQ(encode_error_body(code), body);
  }
}

}  // namespace
}  // namespace zovan::net::engine_io
