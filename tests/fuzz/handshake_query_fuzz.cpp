#include <chrono>
#include <cstddef>
#include <cstdint>

#include <boost/json/parse.hpp>

#include "net/engine_io/handshake.h"

#include "fuzz_check.h"

using namespace zovan::net::engine_io;
using zovan::fuzz::check;

// The input as a request target, and as a session id the open packet must carry intact.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zovan::fuzz::as_text(data, size);

  (void)is_engine_io_target(input);
  const auto result = parse_request_query(input);
  if (result.query && result.query->sid) check(!result.query->sid->empty(), "sid is never empty");

  const HandshakeSettings settings{std::chrono::milliseconds(25'000),
                                   std::chrono::milliseconds(20'000), 1'000'000, true};
  boost::json::parse_options options;
  options.allow_invalid_utf8 = true;  // server ids are ASCII; the fuzzer's need not be
  boost::system::error_code error;
  const auto open = boost::json::parse(encode_open_data(input, settings), error, {}, options);
  check(!error, "open data is JSON");
  check(open.as_object().at("sid").as_string() == input, "open data carries the sid");
  return 0;
}
