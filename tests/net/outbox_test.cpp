#include "net/engine_io/outbox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zovan::net::engine_io {
namespace {

SharedText text(std::string value) { return std::make_shared<const std::string>(std::move(value)); }

std::vector<std::string> drain(Outbox& outbox) {
  std::vector<std::string> values;
  for (const auto& shared : outbox.take_all()) values.push_back(*shared);
  return values;
}

TEST(Outbox, NewestOfASlotReplacesTheUnsentOneAndKeepsEmitOrder) {
  Outbox outbox({100, 1000});
  ASSERT_TRUE(outbox.push(text("a")));
  outbox.replace("frame", text("f1"));
  ASSERT_TRUE(outbox.push(text("b")));
  outbox.replace("frame", text("f2"));  // f1 unsent: dropped, f2 goes after b
  outbox.replace("other", text("o1"));  // another slot is independent
  EXPECT_EQ(drain(outbox), (std::vector<std::string>{"a", "b", "f2", "o1"}));
  // Once taken, a frame is no longer replaceable: the next one simply queues.
  outbox.replace("frame", text("f3"));
  EXPECT_EQ(drain(outbox), (std::vector<std::string>{"f3"}));
}

TEST(Outbox, InOrderPacketsAreBoundedByCountAndBytesFramesAreNot) {
  struct Case {
    Outbox::Limits limits;
    std::vector<std::string> pushes;
    std::size_t accepted;  // how many pushes succeed before the first refusal
  };
  const std::vector<Case> cases = {
      {{2, 1000}, {"a", "b", "c"}, 2},    // count
      {{100, 5}, {"aa", "bb", "cc"}, 2},  // bytes: 6 > 5
      {{100, 4}, {"aa", "bb"}, 2},        // exactly at the limit is fine
  };
  for (const auto& c : cases) {
    Outbox outbox(c.limits);
    for (int i = 0; i < 50; ++i) outbox.replace("frame", text(std::string(100, 'f')));
    std::size_t accepted = 0;
    for (const auto& value : c.pushes) {
      if (!outbox.push(text(value))) break;
      ++accepted;
    }
    EXPECT_EQ(accepted, c.accepted) << c.limits.max_packets << "/" << c.limits.max_bytes;
    EXPECT_EQ(outbox.size(), accepted + 1);  // one frame whatever was replaced
  }
}

TEST(Outbox, TakingEverythingResetsTheLimits) {
  Outbox outbox({1, 1000});
  ASSERT_TRUE(outbox.push(text("a")));
  ASSERT_FALSE(outbox.push(text("b")));
  drain(outbox);
  EXPECT_TRUE(outbox.push(text("c")));
}

}  // namespace
}  // namespace zovan::net::engine_io
