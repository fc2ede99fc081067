#include "core/control_state.h"

#include <thread>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace zovan {
namespace {

TEST(ControlState, StartsWithMonitorOneStreamingAndRunning) {
  ControlState state;
  EXPECT_EQ(state.current_monitor.load(), boost::json::value(1));
  EXPECT_TRUE(state.current_monitor.load().is_int64());
  EXPECT_TRUE(state.streaming_active.load());
  EXPECT_TRUE(state.server_running.load());
}

TEST(ControlState, CurrentMonitorKeepsAnyJsonValueAsSent) {
  ControlState state;
  for (const char* text : {"2", "2.0", "\"2\"", "null", "[1,2]", "{\"a\":1}", "true"}) {
    const auto sent = boost::json::parse(text);
    state.current_monitor.store(sent);
    EXPECT_EQ(state.current_monitor.load(), sent) << text;
    EXPECT_EQ(state.current_monitor.load().kind(), sent.kind()) << text;
  }
}

// A reader racing writers sees one of the written values whole, never a torn one.
TEST(ControlState, CurrentMonitorIsReplacedWhole) {
  ControlState state;
  const boost::json::value a = boost::json::parse(R"({"k":[1,2,3],"s":"aaaa"})");
  const boost::json::value b = boost::json::parse(R"(["bbbb",{"x":null}])");
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int i = 0; i < 2; ++i) {
    writers.emplace_back([&, i] {
      while (!stop) state.current_monitor.store(i == 0 ? a : b);
    });
  }
  for (int n = 0; n < 20000; ++n) {
    const auto seen = state.current_monitor.load();
    ASSERT_TRUE(seen == a || seen == b || seen == boost::json::value(1));
  }
  stop = true;
  for (auto& w : writers) w.join();
}

}  // namespace
}  // namespace zovan
