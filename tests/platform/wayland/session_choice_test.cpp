// How a Linux session's desktop facilities are chosen, on an X server (tests/support/
// virtual-desktop) with the Wayland side unreachable or absent.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input_injection.h"
#include "platform/raw_keyboard.h"
#include "platform/screen_source.h"

#include "stdout_capture.h"

namespace zovan::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    had_ = std::getenv(name) != nullptr;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, saved_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

TEST(SessionChoice, AnX11SessionUsesX11AndSaysNothing) {
  const ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
  const ScopedEnv x11("XDG_SESSION_TYPE", "x11");
  zovan::testing::StdoutCapture out;
  EXPECT_EQ(open_screen_source()->monitors().size(), 3u);
  EXPECT_NO_THROW(open_input_injector());
  EXPECT_NO_THROW(open_raw_keyboard());
  EXPECT_THAT(out.text(), IsEmpty());
}

TEST(SessionChoice, AWaylandSessionWithoutACompositorFallsBackToTheXServerItNames) {
  const ScopedEnv wayland("WAYLAND_DISPLAY", "/nonexistent/wayland-7");
  zovan::testing::StdoutCapture out;
  EXPECT_EQ(open_screen_source()->monitors().size(), 3u);
  EXPECT_NO_THROW(open_input_injector());
  EXPECT_NO_THROW(open_raw_keyboard());
  // Input says once that it goes through X11; capture, which says nothing, is as on X11.
  EXPECT_EQ(out.text(),
            "Error: cannot connect to the Wayland compositor '/nonexistent/wayland-7' (in "
            "XDG_RUNTIME_DIR " +
                std::string(std::getenv("XDG_RUNTIME_DIR")) +
                "): No such file or directory; input goes through X11 instead, which reaches "
                "only X11 windows on a Wayland desktop\n");
}

TEST(SessionChoice, WithNeitherDesktopTheFailureNamesBoth) {
  const ScopedEnv wayland("WAYLAND_DISPLAY", "/nonexistent/wayland-7");
  const ScopedEnv no_x11("DISPLAY", ":65000");
  for (const auto& open :
       {+[] { (void)open_screen_source(); }, +[] { (void)open_input_injector(); },
        +[] { (void)open_raw_keyboard(); }}) {
    try {
      open();
      ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr("'/nonexistent/wayland-7'"));
      EXPECT_THAT(error.what(), HasSubstr("; and through X11: "));
      EXPECT_THAT(error.what(), HasSubstr(":65000"));
    }
  }
}

}  // namespace
}  // namespace zovan::platform
