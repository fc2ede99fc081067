#include "screen/base64.h"

#include <random>
#include <string>
#include <vector>

#include <boost/beast/core/detail/base64.hpp>
#include <gtest/gtest.h>

namespace zovan::screen {
namespace {

std::string encode(std::string_view bytes) {
  std::string text = "left over from an earlier frame, longer than the result";
  base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, text);
  return text;
}

TEST(Base64, MatchesTheRfc4648TestVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(encode(bytes), text) << '"' << bytes << '"';
  }
  // The two characters past "z" and "9" in the standard alphabet, not the URL-safe ones.
  EXPECT_EQ(encode("\xfb\xff\xbf"), "+/+/");
}

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
  std::mt19937 rng(7);
  std::string text;
  for (std::size_t length = 0; length < 300; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
      bytes[i] = std::uint8_t(length < 256 ? i : rng());
    }
    base64_encode(bytes, text);
    ASSERT_EQ(text.size(), (length + 2) / 3 * 4);
    ASSERT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    std::vector<std::uint8_t> decoded(boost::beast::detail::base64::decoded_size(text.size()));
    const auto [written, read] =
        boost::beast::detail::base64::decode(decoded.data(), text.data(), text.size());
    // The decoder stops at the padding.
    ASSERT_EQ(read, text.substr(0, text.find_last_not_of('=') + 1).size());
    decoded.resize(written);
    ASSERT_EQ(decoded, bytes) << "length " << length;
  }
}

}  // namespace
}  // namespace zovan::screen
