#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "net/origin_policy.h"

#include "fuzz_check.h"

using namespace zovan::net;
using zovan::fuzz::check;

// The input is an Origin header, a newline, then a Host header; the Origin also serves as the
// machine's name for the Host rule.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zovan::fuzz::as_text(data, size);
  const auto newline = input.find('\n');
  const auto origin = input.substr(0, newline);
  const auto host =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  (void)origin_allowed(origin, host, OriginPolicy::local_network);
  check(origin_allowed(std::nullopt, host, OriginPolicy::local_network), "no Origin passes");
  check(origin_allowed(origin, host, OriginPolicy::any), "any policy passes everything");
  // The Host rule, with the Origin as the machine's name.
  (void)host_allowed(host, origin);
  return 0;
}
