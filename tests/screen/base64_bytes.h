#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <boost/beast/core/detail/base64.hpp>
#include <gtest/gtest.h>

namespace zovan::test {

// The bytes of a frame's base64 text, read by a decoder of Beast's rather than our own, so a
// fault of our encoder cannot hide behind the same fault in our decoder. Every character before
// the padding must be read.
inline std::vector<std::uint8_t> from_base64(std::string_view text) {
  std::vector<std::uint8_t> bytes(boost::beast::detail::base64::decoded_size(text.size()));
  const auto [written, read] =
      boost::beast::detail::base64::decode(bytes.data(), text.data(), text.size());
  EXPECT_EQ(read, text.substr(0, text.find_last_not_of('=') + 1).size());
  bytes.resize(written);
  return bytes;
}

}  // namespace zovan::test
