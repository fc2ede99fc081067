#include "screen/monitor_handlers.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "stdout_capture.h"

namespace zovan::screen {
namespace {

using platform::CaptureRegion;
using platform::MonitorList;
using zovan::testing::StdoutCapture;

// A desktop whose monitor list the test sets; counts how many grabbers are open.
struct FakeDesktop {
  MonitorList monitors;
  bool fail_open = false;
  bool fail_list = false;
  int opened = 0;
  int open_now = 0;

  class Source final : public platform::ScreenSource {
   public:
    explicit Source(FakeDesktop& desktop) : desktop_(desktop) { ++desktop_.open_now; }
    ~Source() override { --desktop_.open_now; }
    MonitorList monitors() override {
      if (desktop_.fail_list) throw std::runtime_error("the monitor list is unreadable");
      return desktop_.monitors;
    }
    platform::CapturedImage grab(const CaptureRegion&) override {
      throw std::logic_error("counting never grabs");
    }

   private:
    FakeDesktop& desktop_;
  };

  platform::ScreenSourceFactory factory() {
    return [this]() -> std::unique_ptr<platform::ScreenSource> {
      if (fail_open) throw std::runtime_error("cannot open X display \":7\"");
      ++opened;
      return std::make_unique<Source>(*this);
    };
  }
};

struct RecordingSink final : EventSink {
  struct Emitted {
    std::string event;
    boost::json::object data;
    Delivery delivery;
  };
  std::vector<Emitted> emitted;

  void emit(std::string_view event, const boost::json::object& data, Delivery delivery) override {
    emitted.push_back({std::string(event), data, delivery});
  }
};

const CaptureRegion whole{0, 0, 3840, 1080};
const CaptureRegion left{0, 0, 1920, 1080};
const CaptureRegion right{1920, 0, 1920, 1080};

TEST(MonitorCountHandlers, CountWithAFreshGrabberAndTellEveryClient) {
  struct Case {
    MonitorList monitors;
    int count;
  };
  const Case cases[] = {{{whole, left, right}, 2}, {{whole, left}, 1}, {{whole}, 0}};
  for (const auto& c : cases) {
    FakeDesktop desktop{c.monitors};
    RecordingSink clients;
    StdoutCapture out;
    handle_connect(desktop.factory(), clients);
    handle_request_monitors(desktop.factory(), clients);
    EXPECT_EQ(out.text(), "DEBUG: El PC detectó " + std::to_string(c.count) + " pantallas.\n");
    ASSERT_EQ(clients.emitted.size(), 2u);
    for (const auto& sent : clients.emitted) {
      EXPECT_EQ(sent.event, "monitors_info");
      EXPECT_EQ(sent.data, (boost::json::object{{"count", c.count}}));
      EXPECT_TRUE(sent.data.at("count").is_int64());
      EXPECT_EQ(sent.delivery, Delivery::in_order);
    }
    EXPECT_EQ(desktop.opened, 2);
    EXPECT_EQ(desktop.open_now, 0) << "each call closes its grabber";
  }
}

TEST(MonitorCountHandlers, CountAMonitorAttachedSinceTheLastCall) {
  FakeDesktop desktop{{whole, left}};
  RecordingSink clients;
  handle_request_monitors(desktop.factory(), clients);
  desktop.monitors.push_back(right);
  handle_request_monitors(desktop.factory(), clients);
  ASSERT_EQ(clients.emitted.size(), 2u);
  EXPECT_EQ(clients.emitted[0].data.at("count"), 1);
  EXPECT_EQ(clients.emitted[1].data.at("count"), 2);
}

TEST(MonitorCountHandlers, SendAndWriteNothingWhenTheCountFails) {
  for (const bool fail_open : {true, false}) {
    FakeDesktop desktop{{whole, left}, fail_open, !fail_open};
    RecordingSink clients;
    StdoutCapture out;
    EXPECT_THROW(handle_connect(desktop.factory(), clients), std::runtime_error);
    EXPECT_THROW(handle_request_monitors(desktop.factory(), clients), std::runtime_error);
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(clients.emitted.empty());
    EXPECT_EQ(desktop.open_now, 0);
  }
}

TEST(ChangeMonitor, StoresTheValueAsItCameAndSaysSo) {
  struct Case {
    const char* data;
    const char* stored;  // JSON of the value current_monitor must hold
    const char* shown;   // v in the line
  };
  const Case cases[] = {
      {R"({})", "1", "1"},
      {R"({"monitor":2})", "2", "2"},
      {R"({"monitor":-3})", "-3", "-3"},
      {R"({"monitor":18446744073709551615})", "18446744073709551615", "18446744073709551615"},
      {R"({"monitor":2.5})", "2.5", "2.5"},
      {R"({"monitor":2.0})", "2.0", "2.0"},
      {R"({"monitor":2e0})", "2.0", "2.0"},
      {R"({"monitor":-0.5})", "-0.5", "-0.5"},
      {R"({"monitor":1e16})", "1e16", "1e+16"},
      {R"({"monitor":"2"})", R"("2")", "2"},
      {R"({"monitor":"dos\npantallas"})", R"("dos\npantallas")", R"(dos\npantallas)"},
      {R"({"monitor":true})", "true", "true"},
      {R"({"monitor":null})", "null", "null"},
      {R"({"monitor":[1,2.0,"x"]})", R"([1,2.0,"x"])", R"([1,2.0,"x"])"},
      {R"({"monitor":{"n":2}})", R"({"n":2})", R"({"n":2})"},
      {R"({"other":5})", "1", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    ControlState state;
    state.current_monitor.store(boost::json::value("before"));
    StdoutCapture out;
    handle_change_monitor(boost::json::parse(c.data), state);
    EXPECT_EQ(out.text(), std::string("DEBUG: Cambiando a monitor ") + c.shown + "\n");
    const auto stored = state.current_monitor.load();
    const auto expected = boost::json::parse(c.stored);
    EXPECT_EQ(stored.kind(), expected.kind()) << "2 and 2.0 select differently";
    EXPECT_EQ(stored, expected);
  }
}

TEST(ChangeMonitor, RefusesAnArgumentThatIsNotAnObject) {
  for (const char* data : {"null", "[2]", "2", R"("2")"}) {
    SCOPED_TRACE(data);
    ControlState state;
    state.current_monitor.store(boost::json::value(2));
    StdoutCapture out;
    EXPECT_THROW(handle_change_monitor(boost::json::parse(data), state), std::invalid_argument);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(state.current_monitor.load(), boost::json::value(2));
  }
}

}  // namespace
}  // namespace zovan::screen
