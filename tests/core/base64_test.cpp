#include "core/base64.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zovan {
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

// Room for bytes that end where a page ends, the next page unreadable: an encoder that loads
// past the end of its input faults here instead of quietly reading what follows.
class BytesBeforeAGuardPage {
 public:
  explicit BytesBeforeAGuardPage(std::size_t capacity) {
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    size_ = (capacity + page - 1) / page * page + page;
    void* base = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<std::uint8_t*>(base);
    guard_ = base_ + size_ - page;
    if (mprotect(guard_, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
  }
  ~BytesBeforeAGuardPage() { munmap(base_, size_); }

  // A copy of `bytes` that ends at the guard page.
  std::span<const std::uint8_t> place(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t* start = guard_ - bytes.size();
    std::copy(bytes.begin(), bytes.end(), start);
    return {start, bytes.size()};
  }

 private:
  std::size_t size_;
  std::uint8_t* base_;
  std::uint8_t* guard_;
};

// Tests pick SIMD targets; whatever way a test ends, the next one gets the CPU's own choice again.
struct CpuTargetsAfterwards {
  ~CpuTargetsAfterwards() { hwy::SetSupportedTargetsForTest(0); }
};

// Every SIMD target compiled in encodes what the scalar code does, on every length a vector
// loop's end and the three-byte groups can meet at, and on frame-sized inputs.
TEST(Base64, EverySimdTargetEncodesAsTheScalarCode) {
  const CpuTargetsAfterwards reset;
  std::mt19937 rng(11);
  std::vector<std::vector<std::uint8_t>> inputs;
  for (std::size_t length = 0; length <= 300; ++length) inputs.emplace_back(length);
  for (std::size_t length : {100'000, 100'001, 100'002}) inputs.emplace_back(length);
  for (auto& bytes : inputs) {
    for (auto& byte : bytes) byte = std::uint8_t(rng());
  }

  hwy::SetSupportedTargetsForTest(HWY_SCALAR);
  std::vector<std::string> expected(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) base64_encode(inputs[i], expected[i]);

  hwy::SetSupportedTargetsForTest(0);  // else the list below holds the scalar target alone
  BytesBeforeAGuardPage guarded(inputs.back().size());
  std::string text;  // reused, from long to short as the frame path does
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      base64_encode(guarded.place(inputs[i]), text);
      const auto at =
          std::mismatch(text.begin(), text.end(), expected[i].begin(), expected[i].end());
      ASSERT_EQ(text.size(), expected[i].size()) << hwy::TargetName(target);
      ASSERT_TRUE(at.first == text.end())
          << hwy::TargetName(target) << ", " << inputs[i].size()
          << " bytes: first difference at character " << at.first - text.begin();
    }
  }
}

}  // namespace
}  // namespace zovan
