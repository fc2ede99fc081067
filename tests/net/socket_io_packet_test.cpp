#include <optional>
#include <stdexcept>
#include <string>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "net/socket_io/packet.h"

namespace zovan::net::socket_io {
namespace {

using boost::json::parse;
using namespace std::string_literals;

struct DecodeCase {
  std::string text;
  PacketType type;
  const char* nsp;
  std::optional<std::uint64_t> id;
  const char* data;  // JSON, or nullptr for none
  std::size_t attachments;
};

TEST(SocketIoPacket, DecodesEveryType) {
  const DecodeCase cases[] = {
      {"0", PacketType::connect, "/", {}, nullptr, 0},
      {R"(0{"token":"x"})", PacketType::connect, "/", {}, R"({"token":"x"})", 0},
      {"0/admin,", PacketType::connect, "/admin", {}, nullptr, 0},
      {"0/admin", PacketType::connect, "/admin", {}, nullptr, 0},
      {R"(0/admin,{"a":1})", PacketType::connect, "/admin", {}, R"({"a":1})", 0},
      {"1", PacketType::disconnect, "/", {}, nullptr, 0},
      {"1/admin,", PacketType::disconnect, "/admin", {}, nullptr, 0},
      {R"(2["mouse_move",{"dx":5,"dy":-3}])",
       PacketType::event,
       "/",
       {},
       R"(["mouse_move",{"dx":5,"dy":-3}])",
       0},
      {R"(213["key_press",{"key":"tab"}])", PacketType::event, "/", 13,
       R"(["key_press",{"key":"tab"}])", 0},
      {R"(2/admin,7["x",1])", PacketType::event, "/admin", 7, R"(["x",1])", 0},
      {R"(218446744073709551615["x"])", PacketType::event, "/", 18446744073709551615u, R"(["x"])",
       0},
      {R"(2[42])", PacketType::event, "/", {}, "[42]", 0},
      {"3[]", PacketType::ack, "/", {}, "[]", 0},
      {R"(31["ok",2])", PacketType::ack, "/", 1, R"(["ok",2])", 0},
      {R"(4{"message":"Invalid namespace"})",
       PacketType::connect_error,
       "/",
       {},
       R"({"message":"Invalid namespace"})",
       0},
      {R"(4"refused")", PacketType::connect_error, "/", {}, R"("refused")", 0},
      {R"(51-["type_text",{"_placeholder":true,"num":0}])",
       PacketType::binary_event,
       "/",
       {},
       R"(["type_text",{"_placeholder":true,"num":0}])",
       1},
      {R"(510-/admin,9["x"])", PacketType::binary_event, "/admin", 9, R"(["x"])", 10},
      {R"(62-3[{"_placeholder":true,"num":1}])", PacketType::binary_ack, "/", 3,
       R"([{"_placeholder":true,"num":1}])", 2},
  };
  for (const auto& c : cases) {
    const auto packet = decode_packet(c.text);
    ASSERT_TRUE(packet) << c.text;
    EXPECT_EQ(packet->type, c.type) << c.text;
    EXPECT_EQ(packet->nsp, c.nsp) << c.text;
    EXPECT_EQ(packet->id, c.id) << c.text;
    EXPECT_EQ(packet->data, c.data ? parse(c.data) : boost::json::value()) << c.text;
    EXPECT_EQ(packet->attachments, c.attachments) << c.text;
  }
}

TEST(SocketIoPacket, RefusesMalformedAndTruncatedText) {
  const std::string deep = "2[\"x\"," + std::string(40, '[') + std::string(40, ']') + "]";
  const std::string cases[] = {
      "",
      "7",
      "9",
      "x",
      "-1",
      " 0",
      "0\x1e",
      // the data does not fit the type
      "2",
      "2{}",
      "2[]",
      "2\"x\"",
      "2[null]",
      "2[{}]",
      "2[[\"x\"]]",
      "2/admin,",
      "2/admin",
      R"(2["connect"])",
      R"(2["connect_error",{}])",
      R"(2["disconnect"])",
      R"(2["disconnecting"])",
      R"(2["newListener"])",
      R"(2["removeListener"])",
      "1{}",
      "1null",
      "1[]",
      "0[]",
      "0\"s\"",
      "0null",
      "3",
      "3{}",
      "3\"x\"",
      "4",
      "4[]",
      "41",
      // JSON that is not JSON, or has more after it
      R"(2["x")",
      R"(2["x"]])",
      R"(2["x"]junk)",
      "2x",
      R"(2['x'])",
      R"(2["x",01])",
      deep,
      "2[\"\xff\"]",
      // ids and attachment counts
      R"(218446744073709551616["x"])",
      R"(299999999999999999999999["x"])",
      R"(5["x"])",
      R"(5-["x"])",
      R"(50-["x"])",
      R"(511-["x"])",
      R"(51["x"])",
      R"(5a-["x"])",
      R"(5+1-["x"])",
      R"(518446744073709551617-["x"])",
      "5",
      "51",
      "51-",
      "6",
      "61-",
      R"(51-[{"_placeholder":true,"num":0}])",
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(decode_packet(text)) << text;
  }
}

TEST(SocketIoPacket, KeepsIntegersAndDoublesApartAsWritten) {
  const auto packet =
      decode_packet(R"(2["e",{"i":1,"d":1.0,"n":-1,"u":18446744073709551615,"z":-0}])");
  ASSERT_TRUE(packet);
  const auto& data = packet->data.as_array()[1].as_object();
  EXPECT_TRUE(data.at("i").is_int64());
  EXPECT_TRUE(data.at("d").is_double());
  EXPECT_TRUE(data.at("n").is_int64());
  EXPECT_TRUE(data.at("u").is_uint64());
  EXPECT_TRUE(data.at("z").is_int64());
}

struct EncodeCase {
  Packet packet;
  const char* text;
};

TEST(SocketIoPacket, EncodesWhatItDecodes) {
  const EncodeCase cases[] = {
      {{PacketType::connect, "/", {}, parse(R"({"sid":"abc"})")}, R"(0{"sid":"abc"})"},
      {{PacketType::connect_error, "/admin", {}, parse(R"({"message":"Invalid namespace"})")},
       R"(4/admin,{"message":"Invalid namespace"})"},
      {{PacketType::disconnect, "/", {}, {}}, "1"},
      {{PacketType::event, "", {}, parse(R"(["a"])")}, R"(2["a"])"},
      {{PacketType::event, "/", 12, parse(R"(["a",{"b":[1,"c"]}])")}, R"(212["a",{"b":[1,"c"]}])"},
      {{PacketType::ack, "/", 0, parse("[]")}, "30[]"},
      {{PacketType::ack, "/x", 5, parse("[]")}, "3/x,5[]"},
      {{PacketType::binary_event, "/", {}, parse(R"(["a",{"_placeholder":true,"num":0}])"), 1},
       R"(51-["a",{"_placeholder":true,"num":0}])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_packet(c.packet), c.text);
    auto expected = c.packet;
    if (expected.nsp.empty()) expected.nsp = "/";
    EXPECT_EQ(decode_packet(c.text), expected) << c.text;
  }
  // Numbers beyond a double become infinite when read; JSON has no word for that.
  const auto huge = decode_packet(R"(2["e",1e999,{"a":[-1e999,2.5]}])");
  ASSERT_TRUE(huge);
  EXPECT_EQ(encode_packet(*huge), R"(2["e",null,{"a":[null,2.5E0]}])");
  EXPECT_EQ(encode_event("e", huge->data), R"(2["e",["e",null,{"a":[null,2.5E0]}]])");
  EXPECT_THROW(encode_packet({PacketType::connect_error, "/a,b", {}, parse("{}")}),
               std::invalid_argument);
}

struct ReassembleCase {
  const char* text;
  std::vector<std::string> attachments;
  const char* expected;  // JSON of the reassembled data, nullptr when refused
};

TEST(SocketIoReassembly, PutsEachAttachmentInItsPlaceholderOrRefuses) {
  const ReassembleCase cases[] = {
      {R"(51-["up",{"_placeholder":true,"num":0}])", {"AB"}, R"(["up","AB"])"},
      {R"(52-["up",{"a":[{"_placeholder":true,"num":1}],"b":{"_placeholder":true,"num":0}}])",
       {"first", "second"},
       R"(["up",{"a":["second"],"b":"first"}])"},
      {R"(51-["up",{"_placeholder":false,"num":0},{"_placeholder":true,"num":0}])",
       {"x"},
       R"(["up",{"_placeholder":false,"num":0},"x"])"},
      {R"(61-7[{"_placeholder":true,"num":0}])", {"x"}, R"(["x"])"},
      // counts disagree
      {R"(51-["up",{"_placeholder":true,"num":0}])", {}, nullptr},
      {R"(51-["up",{"_placeholder":true,"num":0}])", {"a", "b"}, nullptr},
      // placeholders that name no attachment
      {R"(51-["up",{"_placeholder":true,"num":1}])", {"a"}, nullptr},
      {R"(51-["up",{"_placeholder":true,"num":-1}])", {"a"}, nullptr},
      {R"(51-["up",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])", {"a"}, nullptr},
      {R"(51-["up",{"_placeholder":true}])", {"a"}, nullptr},
      {R"(51-["up",{"_placeholder":true,"num":"0"}])", {"a"}, nullptr},
      {R"(51-["up",{"_placeholder":true,"num":0.5}])", {"a"}, nullptr},
      {R"(51-["up",[[{"_placeholder":true,"num":18446744073709551615}]]])", {"a"}, nullptr},
      // not a binary packet
      {R"(2["up",{"_placeholder":true,"num":0}])", {}, nullptr},
  };
  for (const auto& c : cases) {
    auto packet = decode_packet(c.text);
    ASSERT_TRUE(packet) << c.text;
    const auto before = *packet;
    if (c.expected) {
      ASSERT_TRUE(reassemble(*packet, c.attachments)) << c.text;
      EXPECT_EQ(packet->data, parse(c.expected)) << c.text;
      EXPECT_EQ(packet->type,
                before.type == PacketType::binary_ack ? PacketType::ack : PacketType::event);
      EXPECT_EQ(packet->attachments, 0u);
      EXPECT_EQ(packet->id, before.id);
    } else {
      EXPECT_FALSE(reassemble(*packet, c.attachments)) << c.text;
      EXPECT_EQ(*packet, before) << c.text;
    }
  }
}

TEST(SocketIoReassembly, AttachmentBytesArriveUnchangedAsAnEventArgument) {
  auto packet = decode_packet(R"(51-["upload",{"_placeholder":true,"num":0}])");
  ASSERT_TRUE(packet);
  const std::string bytes = "\x00\x1e\xff\x80"s;
  ASSERT_TRUE(reassemble(*packet, {bytes}));
  const auto event = as_event(*packet);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->name, "upload");
  ASSERT_EQ(event->args.size(), 1u);
  EXPECT_EQ(std::string_view(event->args[0].as_string()), bytes);
}

TEST(SocketIoEvent, NameAndArgumentsOfAnEventPacket) {
  const auto move = decode_packet(R"(2["mouse_move",{"dx":1},[2]])");
  ASSERT_TRUE(move);
  const auto event = as_event(*move);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->name, "mouse_move");
  EXPECT_EQ(event->args, parse(R"([{"dx":1},[2]])").as_array());

  const auto request = as_event(*decode_packet(R"(2["request_monitors"])"));
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->args.empty());

  for (const char* text :
       {R"(2[42,{}])", R"(3["mouse_move"])", R"(51-["x",{"_placeholder":true,"num":0}])"}) {
    EXPECT_FALSE(as_event(*decode_packet(text))) << text;
  }
  EXPECT_FALSE(as_event(Packet{PacketType::event, "/", {}, parse(R"(["connect"])")}));
}

TEST(SocketIoEvent, EncodesAnEventTheClientReadsBack) {
  EXPECT_EQ(encode_event("screen_frame", parse(R"({"image":"/9j/4AAQ"})")),
            R"(2["screen_frame",{"image":"/9j/4AAQ"}])");
  EXPECT_EQ(encode_event("monitors_info", parse(R"({"count":2})")),
            R"(2["monitors_info",{"count":2}])");

  const std::string name = "odd \"name\"\n\\";
  const auto back = decode_packet(encode_event(name, parse(R"({"a":[1.5,null]})")));
  ASSERT_TRUE(back);
  const auto event = as_event(*back);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->name, name);
  EXPECT_EQ(event->args, parse(R"([{"a":[1.5,null]}])").as_array());
}

TEST(SocketIoEvent, TheEmitFormIsTheEventAfterItsPrefixWhateverTheTextsLength) {
  // Estimated sizes are exact for plain text and too small for escapes, which must grow it.
  const std::string frame(66'000, 'A');
  const std::string escapes(5'000, '"');
  const std::string control(3'000, '\x01');
  for (const auto& data : {boost::json::object{{"image", frame}},
                           boost::json::object{{"text", escapes}, {"more", control}},
                           boost::json::object{{"x", 1.5}, {"list", boost::json::array{1, "two"}}},
                           boost::json::object{}}) {
    const std::string expected = "4" + encode_event("screen_frame", boost::json::value(data));
    EXPECT_EQ(encode_event("4", "screen_frame", data), expected);
    EXPECT_EQ(expected, R"(42["screen_frame",)" + boost::json::serialize(data) + "]");
  }
  // Non-finite numbers from a peer's echoed data become null here too.
  const auto echoed = decode_packet(R"(2["e",{"a":1e999}])");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(encode_event("4", "echo", echoed->data.as_array()[1].as_object()),
            R"(42["echo",{"a":null}])");
}

}  // namespace
}  // namespace zovan::net::socket_io
