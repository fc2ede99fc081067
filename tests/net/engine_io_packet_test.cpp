#include <array>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "net/engine_io/packet.h"

namespace zovan::net::engine_io {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  std::string text;
  std::optional<Packet> expected;
};

TEST(EngineIoPacket, DecodesEveryTypeAndRefusesMalformedText) {
  const DecodeCase cases[] = {
      {R"(0{"sid":"x"})", Packet{PacketType::open, R"({"sid":"x"})"}},
      {"1", Packet{PacketType::close, ""}},
      {"2", Packet{PacketType::ping, ""}},
      {"2probe", Packet{PacketType::ping, "probe"}},
      {"3probe", Packet{PacketType::pong, "probe"}},
      {"4", Packet{PacketType::message, ""}},
      {"42[\"a\"]\x1e", Packet{PacketType::message, "2[\"a\"]\x1e"}},  // a WebSocket text frame
      {"5", Packet{PacketType::upgrade, ""}},
      {"6", Packet{PacketType::noop, ""}},
      {"bAQID", Packet{PacketType::message, "\x01\x02\x03", true}},
      {"bAAEC/w==", Packet{PacketType::message, "\x00\x01\x02\xff"s, true}},
      {"bAAEC/w", Packet{PacketType::message, "\x00\x01\x02\xff"s, true}},
      {"b", Packet{PacketType::message, "", true}},
      {"", std::nullopt},
      {"7", std::nullopt},
      {"9hello", std::nullopt},
      {"/4", std::nullopt},
      {"x", std::nullopt},
      {"B", std::nullopt},
      {"bA", std::nullopt},      // no encoder leaves a single character in a group
      {"bAQ=D", std::nullopt},   // padding inside
      {"bAQ===", std::nullopt},  // too much padding
      {"b AQID", std::nullopt},  // outside the alphabet
      {"bAQ-D", std::nullopt},   // the URL-safe alphabet is not the protocol's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_packet(c.text), c.expected) << c.text;
  }
}

TEST(EngineIoPacket, EncodesTextAndBinaryAndReadsItBack) {
  const Packet packets[] = {
      {PacketType::open, R"({"sid":"x"})"},
      {PacketType::close, ""},
      {PacketType::ping, "probe"},
      {PacketType::pong, ""},
      {PacketType::message, "2[\"screen_frame\",{}]"},
      {PacketType::noop, ""},
      {PacketType::message, "\x00\x1e\xff"s, true},
  };
  const char* expected[] = {R"(0{"sid":"x"})",         "1", "2probe", "3",
                            "42[\"screen_frame\",{}]", "6", "bAB7/"};
  // The last one is three bytes, so no padding follows.
  for (std::size_t i = 0; i < std::size(packets); ++i) {
    EXPECT_EQ(encode_packet(packets[i]), expected[i]);
    EXPECT_EQ(decode_packet(encode_packet(packets[i])), packets[i]) << expected[i];
  }
}

TEST(EngineIoPacket, BinaryFrameIsABinaryMessageOfItsBytes) {
  const auto bytes =
      "\x00\x1e"
      "4x"s;
  const Packet packet = decode_binary_frame(bytes);
  EXPECT_EQ(packet, (Packet{PacketType::message, bytes, true}));
  EXPECT_EQ(encode_packet(packet), "bAB40eA==");
}

struct PayloadCase {
  std::string body;
  std::optional<std::vector<Packet>> expected;
};

TEST(EngineIoPayload, SplitsOnTheRecordSeparatorAndRefusesAnyBadSegment) {
  const PayloadCase cases[] = {
      {"40", std::vector<Packet>{{PacketType::message, "0"}}},
      {"4hello\x1e"
       "bAQID\x1e"
       "1",
       std::vector<Packet>{{PacketType::message, "hello"},
                           {PacketType::message, "\x01\x02\x03", true},
                           {PacketType::close, ""}}},
      {"", std::nullopt},
      {"\x1e", std::nullopt},
      {"4a\x1e", std::nullopt},
      {"\x1e"
       "4a",
       std::nullopt},
      {"4a\x1e\x1e"
       "4b",
       std::nullopt},
      {"4a\x1e"
       "7",
       std::nullopt},
      {"4a\x1e"
       "b!",
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_payload(c.body), c.expected) << c.body;
  }
}

TEST(EngineIoPayload, JoinsPacketsWithTheSeparatorOnlyBetweenThem) {
  const std::array<Packet, 3> packets = {Packet{PacketType::message, "2[\"a\"]"},
                                         Packet{PacketType::ping, ""},
                                         Packet{PacketType::message, "\x01", true}};
  EXPECT_EQ(encode_payload(packets),
            "42[\"a\"]\x1e"
            "2\x1e"
            "bAQ==");
  EXPECT_EQ(encode_payload(std::span(packets).first(1)), "42[\"a\"]");
  EXPECT_EQ(encode_payload({}), "");
  EXPECT_EQ(decode_payload(encode_payload(packets)), std::vector(packets.begin(), packets.end()));
}

}  // namespace
}  // namespace zovan::net::engine_io
