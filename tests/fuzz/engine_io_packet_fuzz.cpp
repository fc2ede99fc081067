#include <cstddef>
#include <cstdint>

#include "net/engine_io/packet.h"

#include "fuzz_check.h"

using namespace zovan::net::engine_io;
using zovan::fuzz::check;

// One input read three ways: a WebSocket text frame, a polling body and a binary frame.
// Whatever decodes must encode to text that decodes to the same packets.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zovan::fuzz::as_text(data, size);

  if (const auto packet = decode_packet(input)) {
    check(decode_packet(encode_packet(*packet)) == packet, "packet round trip");
  }
  if (const auto packets = decode_payload(input)) {
    check(!packets->empty(), "a payload holds a packet");
    check(decode_payload(encode_payload(*packets)) == packets, "payload round trip");
  }
  const Packet frame = decode_binary_frame(input);
  check(frame.binary && frame.data == input, "binary frame keeps its bytes");
  check(decode_packet(encode_packet(frame)) == frame, "binary frame round trip");
  return 0;
}
