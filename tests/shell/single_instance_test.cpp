#include "shell/single_instance.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace zovan::shell {
namespace {

// A runtime folder of the test's own and a display name, set in the environment for the claims.
class SingleInstanceClaims : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("zovan-instance-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    previous_runtime_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    previous_display_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    ::setenv("XDG_RUNTIME_DIR", previous_runtime_.c_str(), 1);
    ::setenv("DISPLAY", previous_display_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }
  static std::unique_ptr<SingleInstance> claim_on(const char* display) {
    ::setenv("DISPLAY", display, 1);
    return SingleInstance::claim();
  }

  std::filesystem::path folder_;
  std::string previous_runtime_, previous_display_;
};

TEST_F(SingleInstanceClaims, OnePerDisplayAndTheSecondAsksTheFirstToShow) {
  std::atomic<int> asked = 0;
  const auto first = claim_on(":91");
  ASSERT_NE(first, nullptr);
  first->serve_show_requests([&] { ++asked; });
  // ":91.0" is the same X display; ":92" another one, whose program runs on its own.
  EXPECT_EQ(claim_on(":91.0"), nullptr);
  EXPECT_EQ(claim_on(":91"), nullptr);
  const auto other_display = claim_on(":92");
  EXPECT_NE(other_display, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (asked < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(asked, 2);
}

TEST_F(SingleInstanceClaims, AnEndedHoldersLeftoversAreNoOnesClaim) {
  {
    const auto ended = claim_on(":93");
    ASSERT_NE(ended, nullptr);
  }
  // Its lock went with it; the socket file it left behind is taken over.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "zovan-x11-_93.socket"));
  EXPECT_NE(claim_on(":93"), nullptr);
}

}  // namespace
}  // namespace zovan::shell
