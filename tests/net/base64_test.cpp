#include "net/engine_io/base64.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zovan::net::engine_io {
namespace {

TEST(Base64, MatchesTheRfcVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(plain), encoded);
    EXPECT_EQ(base64_decode(encoded), plain);
  }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t length : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
    const auto part = bytes.substr(0, length);
    EXPECT_EQ(base64_decode(base64_encode(part)), part) << length;
  }
}

// The frame path: the text buffer is reused, so what an earlier, longer frame left must go.
TEST(Base64, IntoAReusedBufferForEveryLength) {
  std::mt19937 rng(7);
  std::string text = "left over from an earlier frame, longer than the first results";
  for (std::size_t length = 0; length < 300; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = std::uint8_t(length < 256 ? i : rng());
    base64_encode(bytes, text);
    const std::string plain(bytes.begin(), bytes.end());
    ASSERT_EQ(text, base64_encode(plain)) << "length " << length;
    ASSERT_EQ(base64_decode(text), plain) << "length " << length;
  }
  // The two characters past "z" and "9" in the standard alphabet, not the URL-safe ones.
  EXPECT_EQ(base64_encode("\xfb\xff\xbf"), "+/+/");
}

}  // namespace
}  // namespace zovan::net::engine_io
