#include "screen/stream_screen.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "base64_bytes.h"

namespace zovan::screen {
namespace {

using namespace std::chrono_literals;
using platform::CaptureRegion;

// A desktop the test edits between turns, and what the streamer did with it.
struct FakeDesktop {
  platform::MonitorList monitors;
  bool refuse_open = false;
  std::string grab_failure;  // when set, grabs throw it
  // When set, grabs say their pixels are those of the previous grab and hand out none, so
  // encoding them would fail the turn.
  bool report_unchanged = false;
  int shade = 0;  // added to every pixel
  int opened = 0;
  int closed = 0;
  int listed = 0;
  std::vector<CaptureRegion> grabbed;
};

class FakeSource : public platform::ScreenSource {
 public:
  explicit FakeSource(FakeDesktop& desktop) : desktop_(desktop) { ++desktop_.opened; }
  ~FakeSource() override { ++desktop_.closed; }

  platform::MonitorList monitors() override {
    ++desktop_.listed;
    return desktop_.monitors;
  }

  platform::CapturedImage grab(const CaptureRegion& region) override {
    if (!desktop_.grab_failure.empty()) {
      throw std::runtime_error(desktop_.grab_failure);
    }
    desktop_.grabbed.push_back(region);
    if (desktop_.report_unchanged) {
      return {region.width, region.height, {}, true};
    }
    pixels_.assign(std::size_t(region.width) * region.height * 4,
                   std::uint8_t(region.left + desktop_.shade));
    return {region.width, region.height, pixels_};
  }

 private:
  FakeDesktop& desktop_;
  std::vector<std::uint8_t> pixels_;
};

struct Emitted {
  std::string event;
  boost::json::object data;
  Delivery delivery;
};

class RecordingSink : public EventSink {
 public:
  void emit(std::string_view event, const boost::json::object& data, Delivery delivery) override {
    emitted.push_back({std::string(event), data, delivery});
  }
  std::vector<Emitted> emitted;
};

struct FrameSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

FrameSize size_of(const Emitted& frame) {
  const auto text = frame.data.at("image").as_string();
  const std::vector<std::uint8_t> jpeg = test::from_base64(text);
  FrameSize size;
  int subsampling = 0;
  int colorspace = 0;
  tjhandle handle = tjInitDecompress();
  EXPECT_EQ(tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &size.width, &size.height,
                                &subsampling, &colorspace),
            0);
  tjDestroy(handle);
  return size;
}

// Runs the streamer with sleeps that return at once. After the n-th sleep (counted from 0)
// `step(n)` may change the desktop or the state; the run ends when it clears server_running.
class Streamer : public ::testing::Test {
 protected:
  Streamer() { desktop.monitors = {{0, 0, 1483, 600}, {0, 0, 800, 600}, {800, 0, 683, 385}}; }

  void run(const std::function<void(std::size_t)>& step) {
    const auto sleep = [&](std::chrono::milliseconds duration) {
      sleeps.push_back(duration);
      step(sleeps.size() - 1);
      if (sleeps.size() > 100) {
        state.server_running = false;  // a runaway loop fails the test instead of hanging it
      }
    };
    const auto open = [&]() -> std::unique_ptr<platform::ScreenSource> {
      if (desktop.refuse_open) {
        throw std::runtime_error("no display :99");
      }
      return std::make_unique<FakeSource>(desktop);
    };
    stream_screen(state, open, sink, sleep);
  }

  void stop_after(std::size_t n, std::size_t turn) {
    if (turn + 1 == n) {
      state.server_running = false;
    }
  }

  std::vector<FrameSize> frame_sizes() const {
    std::vector<FrameSize> sizes;
    for (const auto& frame : sink.emitted) {
      sizes.push_back(size_of(frame));
    }
    return sizes;
  }

  ControlState state;
  FakeDesktop desktop;
  RecordingSink sink;
  std::vector<std::chrono::milliseconds> sleeps;
};

TEST_F(Streamer, SendsHalfSizeFramesOfMonitorOneUntilTheServerStops) {
  run([&](std::size_t turn) { stop_after(3, turn); });

  ASSERT_EQ(sink.emitted.size(), 3u);
  for (const auto& frame : sink.emitted) {
    EXPECT_EQ(frame.event, "screen_frame");
    EXPECT_EQ(frame.delivery, Delivery::newest_wins);
    EXPECT_EQ(frame.data.size(), 1u);
    EXPECT_EQ(size_of(frame), (FrameSize{400, 300}));
  }
  EXPECT_EQ(sleeps, (std::vector{50ms, 50ms, 50ms}));
  // One grabber for the whole run, closed at the end; the monitor list read at every frame.
  EXPECT_EQ(desktop.opened, 1);
  EXPECT_EQ(desktop.closed, 1);
  EXPECT_EQ(desktop.listed, 3);
}

TEST_F(Streamer, SendsItsLastFrameAgainWhileTheGrabberSeesNoChange) {
  run([&](std::size_t turn) {
    desktop.report_unchanged = turn != 2;
    desktop.shade = turn >= 2 ? 200 : 0;
    stop_after(5, turn);
  });

  ASSERT_EQ(sink.emitted.size(), 5u);
  EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>(5, 50ms));  // no turn failed
  const auto text = [&](std::size_t i) { return sink.emitted[i].data.at("image").as_string(); };
  EXPECT_EQ(text(1), text(0));
  EXPECT_EQ(text(2), text(0));
  EXPECT_NE(text(3), text(0));  // the grab of turn 3 had new pixels
  EXPECT_EQ(text(4), text(3));
}

TEST_F(Streamer, ShowsAnotherMonitorFromTheVeryNextFrame) {
  run([&](std::size_t turn) {
    if (turn == 0) {
      state.current_monitor.store(2);
    } else if (turn == 1) {
      state.current_monitor.store(7);  // past the end: monitor 1
    } else if (turn == 2) {
      desktop.monitors.push_back({1483, 0, 1024, 768});  // plugged in while streaming
      state.current_monitor.store(3);
    }
    stop_after(4, turn);
  });

  EXPECT_EQ(frame_sizes(),
            (std::vector<FrameSize>{{400, 300}, {341, 192}, {400, 300}, {512, 384}}));
  ASSERT_EQ(desktop.grabbed.size(), 4u);
  EXPECT_EQ(desktop.grabbed[1], desktop.monitors[2]);
  EXPECT_EQ(desktop.grabbed[3], desktop.monitors[3]);
}

TEST_F(Streamer, PausesAndResumesOnToggleStream) {
  const auto toggle = [&](const char* json) {
    handle_toggle_stream(boost::json::parse(json), state);
  };
  run([&](std::size_t turn) {
    switch (turn) {
      case 0:
        toggle("{}");
        break;
      case 2:
        toggle(R"({"active": 1})");
        break;
      case 3:
        toggle(R"({"active": 0})");
        break;
      case 4:
        toggle(R"({"active": "no"})");
        break;
    }
    stop_after(6, turn);
  });

  EXPECT_EQ(sleeps, (std::vector{50ms, 500ms, 500ms, 50ms, 500ms, 50ms}));
  EXPECT_EQ(sink.emitted.size(), 3u);
}

TEST(ToggleStream, SetsStreamingToTheTruthValueOfActive) {
  const std::pair<const char*, bool> cases[] = {
      {"{}", false},
      {R"({"active": true})", true},
      {R"({"active": false})", false},
      {R"({"active": 1})", true},
      {R"({"active": 0})", false},
      {R"({"active": 0.0})", false},
      {R"({"active": "no"})", true},
      {R"({"active": "false"})", true},
      {R"({"active": ""})", false},
      {R"({"active": null})", false},
      {R"({"active": []})", false},
      {R"({"active": [0]})", true},
      {R"({"other": true})", false},
  };
  for (const auto& [json, expected] : cases) {
    ControlState state;
    state.streaming_active = !expected;
    handle_toggle_stream(boost::json::parse(json), state);
    EXPECT_EQ(state.streaming_active.load(), expected) << json;
  }
  ControlState state;
  EXPECT_THROW(handle_toggle_stream(boost::json::parse("[true]"), state), std::invalid_argument);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST_F(Streamer, ReportsEachFailedAttemptAndRecoversWhenItCan) {
  state.current_monitor.store(boost::json::string("2"));
  testing::internal::CaptureStdout();
  run([&](std::size_t turn) {
    switch (turn) {
      case 0:  // after the text "2" failed
        state.current_monitor.store(2.5);
        break;
      case 1:  // after 2.5 failed; 2 is usable
        state.current_monitor.store(2);
        break;
      case 2:
        desktop.grab_failure = "the display went away";
        break;
      case 3:
        desktop.grab_failure.clear();
        desktop.monitors[1] = {0, 0, 1, 600};  // a 1-pixel-wide monitor 1
        state.current_monitor.store(1);
        break;
      case 4:
        desktop.monitors[1] = {0, 0, 800, 600};
        break;
    }
    stop_after(7, turn);
  });
  const auto lines = lines_of(testing::internal::GetCapturedStdout());

  EXPECT_EQ(sleeps, (std::vector{500ms, 500ms, 50ms, 500ms, 500ms, 50ms, 50ms}));
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.rfind("Error en streaming: ", 0), 0u) << line;
    EXPECT_GT(line.size(), std::string("Error en streaming: ").size()) << "no reason given";
  }
  EXPECT_EQ(lines[2], "Error en streaming: the display went away");
  EXPECT_EQ(frame_sizes(), (std::vector<FrameSize>{{341, 192}, {400, 300}, {400, 300}}));
  EXPECT_EQ(desktop.opened, 1);  // failures never reopen the grabber
}

TEST_F(Streamer, EndsAtOnceWhenTheScreenCannotBeOpened) {
  desktop.refuse_open = true;
  testing::internal::CaptureStderr();
  run([&](std::size_t) {});
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(sleeps.empty());
  EXPECT_TRUE(sink.emitted.empty());
  EXPECT_NE(errors.find("no display :99"), std::string::npos) << errors;
}

}  // namespace
}  // namespace zovan::screen
